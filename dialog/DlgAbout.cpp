#include "DlgAbout.h"

#include <memory>
#include <new>

#include "Instance.h"
#include "crypto/libraries/CryptoLibrary.h"

using namespace platform;

namespace {

// "Mmm dd yyyy hh:mm:ss": fixed when this file is compiled.
constexpr const char* kBuildTime = __DATE__ " " __TIME__;

struct VersionField {
    const char* subBlock;
    int id;
};

constexpr VersionField kVersionFields[] = {
    {"\\StringFileInfo\\000904b0\\ProductName", AboutIds::kProductName},
    {"\\StringFileInfo\\000904b0\\FileVersion", AboutIds::kFileVersion},
    {"\\StringFileInfo\\000904b0\\CompanyName", AboutIds::kCompanyName},
};

void FillVersionFields(Window dialog, uint32_t size)
{
    // Without memory for the block the version fields keep their "." but the rest is shown.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size]);
    if (!block || !GetVersionInfo(g_instance, size, block.get())) {
        return;
    }
    for (const VersionField& field : kVersionFields) {
        const char* value = nullptr;
        uint32_t length = 0;
        if (VerQueryValue(block.get(), field.subBlock, &value, &length) && length != 0 && value != nullptr) {
            SetDlgItemText(dialog, field.id, value);
        }
    }
}

} // namespace

DlgBase::Result DlgAbout::OnInitDialog(Window dialog, WParam, LParam)
{
    // A program without a version table leaves every field at ".", build time included.
    const uint32_t size = GetVersionInfoSize(g_instance);
    if (size == 0) {
        return 1;
    }
    FillVersionFields(dialog, size);
    SetDlgItemText(dialog, AboutIds::kBuildTime, kBuildTime);
    SetDlgItemText(dialog, AboutIds::kLibraryVersion, Veltra::LibraryVersionText());
    return 1;
}

DlgBase::Result DlgAbout::OnCommand(Window dialog, uint32_t, LParam, uint32_t)
{
    // The box has no buttons: Enter, Escape and the close button are the only commands.
    EndDialog(dialog, 1);
    return 0;
}

void ShowAboutDialog(Window owner)
{
    DlgAbout about;
    about.RunModal(g_instance, kAboutTemplateId, owner);
}

#pragma once

#include "DlgBase.h"

// The About box's template number and the fields OnInitDialog fills; the program's template
// places them.
constexpr int kAboutTemplateId = 120;
namespace AboutIds {
constexpr int kProductName = 1410;
constexpr int kFileVersion = 1411;
constexpr int kCompanyName = 1412;
constexpr int kBuildTime = 1413;
constexpr int kLibraryVersion = 1450;
} // namespace AboutIds

// The About box (template 120): product, version and maker from the version table, the build's
// date and time and the crypto library's version. Any command closes it.
class DlgAbout : public DlgBase
{
public:
    Result OnInitDialog(Window dialog, WParam focus, LParam param) override;
    Result OnCommand(Window dialog, uint32_t id, LParam control, uint32_t code) override;
};

// Runs the About box modally over the owner.
void ShowAboutDialog(platform::Window owner);

/*
 * Describes the About box as constant data: captions and the value boxes beside them share a y, so
 * moving a row means changing both entries.
 */
#include "AboutTemplate.h"

#include <iterator>

#include "Artwork.h"
#include "dialog/DlgAbout.h"

using namespace platform;
using namespace AboutIds;

namespace {

// Captions end at 41 + 50 = 91, so right-aligned text stops 6 units short of the values at 97.
constexpr uint32_t kLabel = kAlignRight | kGroup;
constexpr uint32_t kValue = kGroup;

// Labels on the left, right-aligned towards their values; the values keep "." until filled.
constexpr ControlTemplate kAboutControls[] = {
    {kProgramIconId, ControlKind::Icon, "Varnel icon", 9, 9, 20, 20, 0, kProgramIconId},
    {-1, ControlKind::StaticText, "Product Name :", 41, 10, 50, 8, kLabel, 0},
    {-1, ControlKind::StaticText, "Version :", 41, 22, 50, 8, kLabel, 0},
    {-1, ControlKind::StaticText, "Compile :", 41, 35, 50, 8, kLabel, 0},
    {-1, ControlKind::StaticText, "By :", 41, 48, 50, 8, kLabel, 0},
    {-1, ControlKind::StaticText, "Crypto Toolkit :", 41, 61, 50, 8, kLabel, 0},
    {kProductName, ControlKind::StaticText, ".", 97, 10, 129, 8, kValue, 0},
    {kFileVersion, ControlKind::StaticText, ".", 97, 22, 129, 8, kValue, 0},
    {kBuildTime, ControlKind::StaticText, ".", 97, 35, 129, 8, kValue, 0},
    {kCompanyName, ControlKind::StaticText, ".", 97, 48, 129, 8, kValue, 0},
    {kLibraryVersion, ControlKind::StaticText, ".", 97, 61, 129, 8, kValue, 0},
    {-1, ControlKind::Bitmap, "Varnel logo", 94, 75, 100, 25, 0, kAboutLogoId},
};

// Taken from the array, so a control added to or removed from the table is counted without a
// change here.
constexpr int kAboutControlCount = static_cast<int>(std::size(kAboutControls));

} // namespace

// A namespace-scope const is local to its file by default; the extern declaration in the included
// header is what lets other files link to it.
const DialogTemplate kAboutTemplate = {
    kAboutTemplateId, "About Quillon", 236, 109, false, kAboutControls, kAboutControlCount,
};

#include "AboutTemplate.h"

#include <iterator>

using namespace platform;

namespace {

constexpr uint32_t kLabel = kAlignRight | kGroup;
constexpr uint32_t kValue = kGroup;

// Labels on the left, right-aligned towards their values; the values keep "." until filled.
constexpr ControlTemplate kAboutControls[] = {
    {104, ControlKind::Icon, "Varnel icon", 9, 9, 20, 20, 0, 104},
    {-1, ControlKind::StaticText, "Product Name :", 41, 10, 50, 8, kLabel, 0},
    {-1, ControlKind::StaticText, "Version :", 41, 22, 50, 8, kLabel, 0},
    {-1, ControlKind::StaticText, "Compile :", 41, 35, 50, 8, kLabel, 0},
    {-1, ControlKind::StaticText, "By :", 41, 48, 50, 8, kLabel, 0},
    {-1, ControlKind::StaticText, "Crypto Toolkit :", 41, 61, 50, 8, kLabel, 0},
    {1410, ControlKind::StaticText, ".", 97, 10, 129, 8, kValue, 0},
    {1411, ControlKind::StaticText, ".", 97, 22, 129, 8, kValue, 0},
    {1413, ControlKind::StaticText, ".", 97, 35, 129, 8, kValue, 0},
    {1412, ControlKind::StaticText, ".", 97, 48, 129, 8, kValue, 0},
    {1450, ControlKind::StaticText, ".", 97, 61, 129, 8, kValue, 0},
    {-1, ControlKind::Bitmap, "Varnel logo", 94, 75, 100, 25, 0, 108},
};

} // namespace

const DialogTemplate kAboutTemplate = {
    120, "About Quillon", 236, 109, false, kAboutControls, static_cast<int>(std::size(kAboutControls)),
};

/*
 * Supplies the resource set the dialog tests run on and the entry point of the test program. main
 * lets GoogleTest take out its own flags, starts the window system and then points g_instance at
 * kResources, so a test can create a dialog by number without preparing resources first.
 */
#include "TestResources.h"

#include <cstdlib>
#include <iterator>

#include <gtest/gtest.h>

#include "app/AboutTemplate.h"
#include "app/Artwork.h"
#include "app/VersionTable.h"
#include "dialog/Instance.h"
#include "platform/Window.h"

using namespace platform;

namespace dialogtest {
namespace {

constexpr ControlTemplate kTestControls[] = {
    {kFirstEdit, ControlKind::Edit, "", 10, 10, 120, 12, kTabStop | kGroup | kAutoHScroll, 0},
    {kSecondEdit, ControlKind::Edit, "", 10, 30, 120, 12, kTabStop | kAutoHScroll, 0},
    {kIdOk, ControlKind::PushButton, "OK", 10, 52, 50, 14, kTabStop | kGroup | kDefaultButton, 0},
    {kOtherButton, ControlKind::PushButton, "Other", 80, 52, 50, 14, kTabStop, 0},
};

// The control count is taken from the array, so a control added above needs no second change here.
constexpr DialogTemplate kTestTemplate = {
    kTestDialog, "Dialog test", 140, 76, true, kTestControls, static_cast<int>(std::size(kTestControls)),
};

constexpr const DialogTemplate* kDialogs[] = {&kAboutTemplate, &kTestTemplate};

const ImageResource kImages[] = {kProgramIcon, kAboutLogo};

} // namespace

const Resources kResources = {
    kDialogs,       static_cast<int>(std::size(kDialogs)), kImages, static_cast<int>(std::size(kImages)),
    &kVersionTable,
};

} // namespace dialogtest

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Headless unless told otherwise; CTest lists the tests without the test environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt reads the platform variable when its application object is created, so the setenv has to
    // come before this call. A failed start ends the program with 1 before any test runs.
    if (!InitWindowSystem(argc, argv)) {
        return 1;
    }
    g_instance = &dialogtest::kResources;
    return RUN_ALL_TESTS();
}

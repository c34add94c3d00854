#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MainDlg.h"
#include "app/MainTemplate.h"
#include "app/Resources.h"
#include "crypto/catalogue/CipherTable.h"
#include "dialog/Instance.h"
#include "tests/support/TestDriver.h"
#include "platform/Window.h"

// Opens the window system and builds the catalogue once per test program, as the entry point does.
inline bool StartProgramOnce()
{
    static const bool started = [] {
        static int argc = 1;
        static char name[] = "varnel-tests";
        static char* argv[] = {name, nullptr};
        g_instance = &kProgramResources;
        return platform::InitWindowSystem(argc, argv) && Veltra::BuildCipherTable();
    }();
    return started;
}

// The real main window (template 130 driven by a MainDlg), built headless without a modal loop.
// Message boxes are answered at once; LastMessageBox() tells what was shown.
class MainWindowFixture : public ::testing::Test
{
protected:
    using Window = platform::Window;

    void SetUp() override
    {
        ASSERT_TRUE(StartProgramOnce());
        platform::testing::AnswerMessageBoxesAutomatically(true);
        platform::testing::ForgetLastMessageBox();
        dialog = platform::CreateDialogParam(g_instance, kMainTemplateId, nullptr, DlgBase::DialogProc,
                                             reinterpret_cast<platform::LParam>(&dlg));
        ASSERT_NE(dialog, nullptr);
        platform::testing::ProcessEvents();
    }

    void TearDown() override
    {
        platform::DestroyWindow(dialog);
        platform::testing::ProcessEvents();
    }

    Window Item(int id) const { return platform::GetDlgItem(dialog, id); }

    std::string Text(int id) const { return platform::testing::WindowText(Item(id)); }

    // As the program sets a text: a single-line box notifies the change at once.
    void SetText(int id, const char* text) const { platform::SetWindowText(Item(id), text); }

    // As a user types: focus into the box, replace its text by typed keys.
    void Type(int id, const char* text) const
    {
        platform::testing::FocusControl(Item(id));
        platform::EditSetSel(Item(id), 0, -1);
        platform::testing::TypeText(Item(id), text);
        platform::testing::ProcessEvents();
    }

    // The focus leaves the box for the Cipher box (kill-focus reaches the box).
    void Leave(int id) const
    {
        platform::testing::FocusControl(Item(id));
        platform::testing::FocusControl(Item(id == MainIds::kCipher ? MainIds::kMode : MainIds::kCipher));
        platform::testing::ProcessEvents();
    }

    bool Enabled(int id) const { return platform::IsWindowEnabled(Item(id)); }
    bool Checked(int id) const { return platform::ButtonGetCheck(Item(id)) == platform::kBstChecked; }
    void Click(int id) const
    {
        platform::testing::ClickLeft(Item(id));
        platform::testing::ProcessEvents();
    }

    int Selection(int comboId) const { return platform::ComboGetCurSel(Item(comboId)); }
    std::string SelectedText(int comboId) const
    {
        return platform::testing::ListItemText(Item(comboId), Selection(comboId));
    }
    std::vector<std::string> Items(int comboId) const
    {
        std::vector<std::string> items;
        for (int i = 0; i < platform::testing::ListCount(Item(comboId)); ++i)
            items.push_back(platform::testing::ListItemText(Item(comboId), i));
        return items;
    }
    // A user's choice of the item with this text; fails the test when the list lacks it.
    void Choose(int comboId, const std::string& text) const
    {
        const std::vector<std::string> items = Items(comboId);
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] == text) {
                platform::testing::ChooseComboItem(Item(comboId), static_cast<int>(i));
                platform::testing::ProcessEvents();
                return;
            }
        }
        ADD_FAILURE() << "list " << comboId << " has no item \"" << text << "\"";
    }

    MainDlg dlg;
    Window dialog = nullptr;
};

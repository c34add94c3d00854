#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Window.h"

// A dialog with one control of each kind, and a procedure that records what it is sent.
namespace testdialog {

enum Id {
    kGroupId = 100,
    kNameLabelId,
    kNameEditId,
    kCountLabelId,
    kCountEditId,
    kCountUpDownId,
    kNotesLabelId,
    kNotesEditId,
    kLinesEditId, // multi-line with want-return
    kKindLabelId,
    kKindListId,
    kCheckId,
    kRadioOneId,
    kRadioTwoId,
    kRadioThreeId,
    kPressId,
    kIconId,
    kBitmapId,
};

constexpr int kTemplateId = 500;
constexpr int kSmallTemplateId = 501; // no tab stops at all
constexpr int kMissingTemplateId = 999;

struct Message {
    platform::Window dialog;
    uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
};

// Everything the procedure received, in order.
std::vector<Message>& Received();
// Commands (id, code) received, in order.
std::vector<std::pair<uint32_t, uint32_t>> Commands();
void Forget();

// What the procedure answers to kWmInitDialog, and whether it ends the dialog with 1 on kScClose.
extern platform::Result g_initAnswer;
extern bool g_endOnClose;

platform::Result Procedure(platform::Window dialog, uint32_t message, platform::WParam wParam,
                           platform::LParam lParam);
platform::Instance TestResources();
const platform::DialogTemplate& Template();

// Opens the window system once for the whole test program.
void InitOnce();

// The text a window shows, as the program reads it.
std::string Text(platform::Window window);

// A fresh test dialog for every test, its set-up messages forgotten.
class TestDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    platform::Window Item(int id) const { return platform::GetDlgItem(dialog, id); }

    platform::Window dialog = nullptr;
};

} // namespace testdialog

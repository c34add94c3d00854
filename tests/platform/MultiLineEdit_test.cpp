// Multi-line boxes holding long lines, which they keep as one document block per box line: what
// the program and the user read, copy, paste, type, erase and undo must never see those cuts.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>
#include <string>

#include "TestDialog.h"
#include "platform/HandleTable.h"
#include "platform/MultiLineEdit.h"
#include "platform/TestDriver.h"

using namespace platform;
using namespace testdialog;
namespace driver = platform::testing;

namespace {

std::string HexDigits(int count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kDigits[(i * 7 + i / 16) % 16];
    }
    return text;
}

std::string Base64Like(int count)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kAlphabet[(i * 11 + i / 64) % 64];
    }
    return text + "==";
}

std::string Words(int count)
{
    static const char* const kWords[] = {"secret", "key", "a", "cryptography", "of", "Wow,", "demo!"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kWords[i % 7];
        text += i % 97 == 96 ? "\r\n" : " ";
    }
    return text;
}

std::string ReadBack(Window box)
{
    std::string text(static_cast<size_t>(GetWindowTextLength(box)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(box, text.data(), static_cast<int>(text.size()))));
    return text;
}

class MultiLineEditTest : public TestDialogFixture
{
protected:
    void SetUp() override
    {
        TestDialogFixture::SetUp();
        box = Item(kNotesEditId);
        edit = qobject_cast<MultiLineEdit*>(HandleTable::Widget(box));
        ASSERT_NE(edit, nullptr);
    }

    // Sets a long text and gives the box the focus, its cursor at the document position.
    void Start(const std::string& text, int position = 0)
    {
        SetWindowText(box, text.c_str());
        driver::FocusControl(box);
        MoveTo(position);
        Forget();
    }

    void MoveTo(int position, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor)
    {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(position, mode);
        edit->setTextCursor(cursor);
    }

    // The first block that continues the line before it.
    QTextBlock FirstCut() const
    {
        QTextBlock block = edit->document()->firstBlock().next();
        while (block.isValid() && block.userState() != 1) {
            block = block.next();
        }
        return block;
    }

    // Every block lays out as one line of the box, or it was not cut where it had to be.
    void ExpectOneLinePerBlock() const
    {
        QAbstractTextDocumentLayout* layout = edit->document()->documentLayout();
        for (QTextBlock block = edit->document()->firstBlock(); block.isValid(); block = block.next()) {
            layout->blockBoundingRect(block);
            ASSERT_EQ(block.layout()->lineCount(), 1)
                << "block " << block.blockNumber() << ": " << block.text().toStdString();
        }
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(edit, key, modifiers);
    }

    size_t Changes() const
    {
        size_t count = 0;
        for (const auto& command : Commands()) {
            count += command == std::pair<uint32_t, uint32_t>{kNotesEditId, kEnChange} ? 1 : 0;
        }
        return count;
    }

    Window box = nullptr;
    MultiLineEdit* edit = nullptr;
};

struct TextCase {
    const char* name;
    std::string text;
    bool oneLinePerBlock; // false where the text breaks lines itself inside a block
};

class LongTextTest : public MultiLineEditTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(LongTextTest, ReadsBackExactlyAndShowsOneBoxLinePerBlock)
{
    Start(GetParam().text);
    EXPECT_EQ(ReadBack(box), GetParam().text);
    EXPECT_EQ(GetWindowTextLength(box), static_cast<int>(GetParam().text.size()));
    EXPECT_GT(edit->document()->blockCount(), 100);
    if (GetParam().oneLinePerBlock) {
        ExpectOneLinePerBlock();
    }
    EXPECT_TRUE(Commands().empty()); // a text the program sets is not told back
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LongTextTest,
    ::testing::Values(
        TextCase{"HexDigits", HexDigits(64000), true}, TextCase{"Base64Like", Base64Like(48000), true},
        TextCase{"WordsAndLineBreaks", Words(9000), true},
        TextCase{"TabsAndWideCharacters",
                 std::string(3000, '\t') + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\x91" + HexDigits(20000) +
                     std::string(300, 'W') + "e\xCC\x81\xF0\x9F\x94\x91" + std::string(900, 'i'),
                 true},
        // A no-break space and a line separator stay as they are: the box reads the
        // bytes it was given.
        TextCase{"NoBreakSpaceAndLineSeparator",
                 HexDigits(9000) + "\xC2\xA0" + HexDigits(9000) + "\xE2\x80\xA8" + HexDigits(9000), false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MultiLineEditTest, CopyGivesTheTextWithoutCuts)
{
    const std::string text = HexDigits(64000) + "\r\n" + Words(300);
    Start(text);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    QString expected = QString::fromStdString(text);
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(QApplication::clipboard()->text(), expected);

    EditSetSel(box, 100, 20000); // across many cuts
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text.substr(100, 19900));
}

TEST_F(MultiLineEditTest, PasteOverACutReplacesTheSelectedText)
{
    const std::string text = HexDigits(64000);
    Start(text);
    const int cut = FirstCut().position() - 1; // the cut's document position is also its text position
    EditSetSel(box, cut - 3, cut + 3);
    QApplication::clipboard()->setText(QStringLiteral("pasted\nline"));
    Key(Qt::Key_V, Qt::ControlModifier);
    const std::string expected = text.substr(0, cut - 3) + "pasted\r\nline" + text.substr(cut + 3);
    EXPECT_EQ(ReadBack(box), expected);
    EXPECT_EQ(Changes(), 1u);
    ExpectOneLinePerBlock();

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ReadBack(box), text);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ReadBack(box), expected);
}

struct CutKeyCase {
    const char* name;
    Qt::Key key;
    bool afterCut;      // the cursor at the start of the block after the cut, else at the end before it
    int removedFromCut; // the removed character's place, counted from the cut (-1: just before it)
    int typedAt = 0;    // for moves: where "x" typed next lands, counted from the cut
};

class CutKeyTest : public MultiLineEditTest, public ::testing::WithParamInterface<CutKeyCase>
{
};

TEST_P(CutKeyTest, KeysActOnTheTextAcrossTheCut)
{
    const std::string text = HexDigits(64000);
    const CutKeyCase& row = GetParam();
    Start(text);
    const QTextBlock after = FirstCut();
    const int cut = after.position() - 1;
    MoveTo(row.afterCut ? after.position() : cut);
    Key(row.key);
    std::string expected = text;
    if (row.key == Qt::Key_Backspace || row.key == Qt::Key_Delete) {
        expected.erase(static_cast<size_t>(cut + row.removedFromCut), 1);
        EXPECT_EQ(Changes(), 1u);
    } else {
        driver::TypeText(box, "x");
        expected.insert(static_cast<size_t>(cut + row.typedAt), "x");
    }
    EXPECT_EQ(ReadBack(box), expected);
    ExpectOneLinePerBlock();
}

INSTANTIATE_TEST_SUITE_P(Keys, CutKeyTest,
                         ::testing::Values(CutKeyCase{"BackspaceAfterTheCut", Qt::Key_Backspace, true, -1},
                                           CutKeyCase{"BackspaceBeforeTheCut", Qt::Key_Backspace, false, -1},
                                           CutKeyCase{"DeleteBeforeTheCut", Qt::Key_Delete, false, 0},
                                           CutKeyCase{"DeleteAfterTheCut", Qt::Key_Delete, true, 0},
                                           CutKeyCase{"RightBeforeTheCut", Qt::Key_Right, false, 0, 1},
                                           CutKeyCase{"LeftAfterTheCut", Qt::Key_Left, true, 0, -1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MultiLineEditTest, TypingIntoAFullBoxIsOneUndoStepAndTold)
{
    const std::string text = HexDigits(64000);
    Start(text, 5);
    driver::TypeText(box, "typed");
    std::string expected = text;
    expected.insert(5, "typed");
    EXPECT_EQ(ReadBack(box), expected);
    EXPECT_EQ(Changes(), 5u);
    ExpectOneLinePerBlock();

    driver::PressKey(kVkBack, box);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ReadBack(box), expected);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ReadBack(box), text);
    EXPECT_EQ(edit->textCursor().position(), 5);
    Key(Qt::Key_Z, Qt::ControlModifier); // the program's text is where undo stops
    EXPECT_EQ(ReadBack(box), text);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(ReadBack(box), expected);
}

TEST_F(MultiLineEditTest, EnterBreaksTheLineAtACut)
{
    box = Item(kLinesEditId); // takes Enter
    edit = qobject_cast<MultiLineEdit*>(HandleTable::Widget(box));
    const std::string text = Base64Like(6000);
    Start(text);
    driver::ProcessEvents(); // the scroll bar came, the lines were cut anew
    const int cut = FirstCut().position() - 1;
    MoveTo(cut + 1);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(ReadBack(box), text.substr(0, cut) + "\r\n\r\n" + text.substr(cut));
    ExpectOneLinePerBlock();
}

TEST_F(MultiLineEditTest, ResizingCutsTheLinesAnewAndKeepsTextAndCursor)
{
    const std::string text = Words(3000) + HexDigits(20000);
    Start(text);
    for (const int width : {edit->width() / 2, edit->width() * 3}) {
        EditSetSel(box, 30000, 30000);
        edit->resize(width, edit->height());
        driver::ProcessEvents();
        EXPECT_EQ(ReadBack(box), text);
        ExpectOneLinePerBlock();
        driver::TypeText(box, "|");
        EXPECT_EQ(ReadBack(box), text.substr(0, 30000) + "|" + text.substr(30000));
        Key(Qt::Key_Backspace);
    }
}

TEST_F(MultiLineEditTest, LimitCountsTheTextNotItsCuts)
{
    const std::string text = HexDigits(30000) + "\r\n" + HexDigits(29996);
    EditLimitText(box, 60000);
    Start(text, 0);
    driver::TypeText(box, "abc"); // room for two characters, the break counting as two
    EXPECT_EQ(GetWindowTextLength(box), 60000);
    EXPECT_EQ(ReadBack(box), "ab" + text);

    EditSetSel(box, 0, 4);
    QApplication::clipboard()->setText(QStringLiteral("12345"));
    Key(Qt::Key_V, Qt::ControlModifier); // one more than the selection: refused
    EXPECT_EQ(ReadBack(box), "ab" + text);
    QApplication::clipboard()->setText(QStringLiteral("1\n"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ReadBack(box), "1\r\n" + text.substr(2));
}

} // namespace

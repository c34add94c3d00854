// Multi-line boxes holding long lines, which they keep as one document block per box line: what
// the program and the user read, copy, paste, type, erase and undo must never see those cuts.
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>
#include <string>

#include "TestDialog.h"
#include "platform/text/MultiLineEdit.h"
#include "platform/window/HandleTable.h"
#include "tests/support/NamedRows.h"
#include "tests/support/TestDriver.h"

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

    // The block after the first cut, which continues the line before it.
    QTextBlock FirstCut() const
    {
        QTextBlock block = edit->document()->firstBlock();
        while (block.isValid() && !SoftWrapDocument::CutAfter(block)) {
            block = block.next();
        }
        return block.next();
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
    EXPECT_EQ(driver::WindowText(box), GetParam().text);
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
    RowName());

TEST_F(MultiLineEditTest, CopyGivesTheTextWithoutCuts)
{
    const std::string text = HexDigits(64000) + "\r\n" + Words(300);
    Start(text);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text() == QString::fromStdString(text)); // "\r\n" as it was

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
    const std::string expected = text.substr(0, cut - 3) + "pasted\nline" + text.substr(cut + 3);
    EXPECT_EQ(driver::WindowText(box), expected);
    EXPECT_EQ(Changes(), 1u);
    ExpectOneLinePerBlock();

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(driver::WindowText(box), text);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(driver::WindowText(box), expected);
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
    std::string expected;
    if (row.key == Qt::Key_Backspace || row.key == Qt::Key_Delete) {
        const auto removed = static_cast<size_t>(cut + row.removedFromCut);
        expected = text.substr(0, removed) + text.substr(removed + 1);
        EXPECT_EQ(Changes(), 1u);
    } else {
        driver::TypeText(box, "x");
        const auto typed = static_cast<size_t>(cut + row.typedAt);
        expected = text.substr(0, typed) + "x" + text.substr(typed);
    }
    EXPECT_EQ(driver::WindowText(box), expected);
    ExpectOneLinePerBlock();
}

INSTANTIATE_TEST_SUITE_P(Keys, CutKeyTest,
                         ::testing::Values(CutKeyCase{"BackspaceAfterTheCut", Qt::Key_Backspace, true, -1},
                                           CutKeyCase{"BackspaceBeforeTheCut", Qt::Key_Backspace, false, -1},
                                           CutKeyCase{"DeleteBeforeTheCut", Qt::Key_Delete, false, 0},
                                           CutKeyCase{"DeleteAfterTheCut", Qt::Key_Delete, true, 0},
                                           CutKeyCase{"RightBeforeTheCut", Qt::Key_Right, false, 0, 1},
                                           CutKeyCase{"LeftAfterTheCut", Qt::Key_Left, true, 0, -1}),
                         RowName());

TEST_F(MultiLineEditTest, TypingIntoAFullBoxIsOneUndoStepAndTold)
{
    const std::string text = HexDigits(64000);
    Start(text, 5);
    driver::TypeText(box, "typed");
    const std::string expected = text.substr(0, 5) + "typed" + text.substr(5);
    EXPECT_EQ(driver::WindowText(box), expected);
    EXPECT_EQ(Changes(), 5u);
    ExpectOneLinePerBlock();

    driver::PressKey(kVkBack, box);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(driver::WindowText(box), expected);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(driver::WindowText(box), text);
    EXPECT_EQ(edit->textCursor().position(), 5);
    Key(Qt::Key_Z, Qt::ControlModifier); // the program's text is where undo stops
    EXPECT_EQ(driver::WindowText(box), text);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(driver::WindowText(box), expected);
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
    EXPECT_EQ(driver::WindowText(box), text.substr(0, cut) + "\n\n" + text.substr(cut));
    ExpectOneLinePerBlock();
}

// Undo and redo of a cut and of a paste bring the line breaks back as they were, each kind its own.
TEST_F(MultiLineEditTest, UndoAndRedoKeepEachKindOfLineBreak)
{
    box = Item(kLinesEditId);
    edit = qobject_cast<MultiLineEdit*>(HandleTable::Widget(box));
    const std::string text = "a\r\nb\rc\nd\xE2\x80\xA9"
                             "e";
    Start(text);
    EditSetSel(box, 0, -1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(driver::WindowText(box), "");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(driver::WindowText(box), text);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(driver::WindowText(box), "");

    QApplication::clipboard()->setText(QStringLiteral("x\r\ny\rz"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(driver::WindowText(box), "x\r\ny\rz");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(driver::WindowText(box), "");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(driver::WindowText(box), "x\r\ny\rz");
}

TEST_F(MultiLineEditTest, ResizingCutsTheLinesAnewAndKeepsTextAndCursor)
{
    const std::string text = Words(3000) + HexDigits(20000);
    Start(text);
    for (const int width : {edit->width() / 2, edit->width() * 3}) {
        EditSetSel(box, 30000, 30000);
        edit->resize(width, edit->height());
        driver::ProcessEvents();
        EXPECT_EQ(driver::WindowText(box), text);
        ExpectOneLinePerBlock();
        driver::TypeText(box, "|");
        EXPECT_EQ(driver::WindowText(box), text.substr(0, 30000) + "|" + text.substr(30000));
        Key(Qt::Key_Backspace);
    }
}

TEST_F(MultiLineEditTest, LimitCountsTheTextNotItsCuts)
{
    const std::string text = HexDigits(32766) + "\r\n" + HexDigits(32765);
    EditLimitText(box, 65535);
    Start(text, 0);
    driver::TypeText(box, "abc"); // room for two characters, the break counting as two
    EXPECT_EQ(GetWindowTextLength(box), 65535);
    EXPECT_EQ(driver::WindowText(box), "ab" + text);

    EditSetSel(box, 0, 4);
    QApplication::clipboard()->setText(QStringLiteral("12345"));
    Key(Qt::Key_V, Qt::ControlModifier); // one more than the selection: refused
    EXPECT_EQ(driver::WindowText(box), "ab" + text);
    QApplication::clipboard()->setText(QStringLiteral("1\n"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(driver::WindowText(box), "1\n" + text.substr(2));
}

// Edits of every kind at places chosen at random (with a fixed seed), each checked against the same
// edit made on a plain string: the box's text, the text read from its document afresh, the cursor
// after arrow keys, one box line per block; then undo takes every edit back and redo makes them
// again. Line breaks typed, pasted and taken out meet cuts in all the ways a user can bring about.
TEST_F(MultiLineEditTest, EditsAnywhereKeepTheTextAsAPlainStringWould)
{
    box = Item(kLinesEditId); // takes Enter; its scroll bar comes and goes, so its lines are cut anew
    edit = qobject_cast<MultiLineEdit*>(HandleTable::Widget(box));
    const std::string start = Words(60) + "\r\n" + HexDigits(600) + "\r\n\r\n" + Base64Like(300);
    Start(start);
    QString model = QString::fromStdString(start).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString initial = model;
    uint32_t seed = 2024;
    const auto random = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(below));
    };
    const auto textPosition = [this](int position) {
        return SoftWrapDocument(*edit->document()).TextPosition(position);
    };
    const int width = edit->width();
    for (int step = 0; step < 1000; ++step) {
        const int documentEnd = edit->document()->characterCount() - 1;
        if (random(3) == 0) {
            MoveTo(random(documentEnd + 1));
        }
        const int at = textPosition(edit->textCursor().position());
        const int operation = random(15);
        SCOPED_TRACE("step " + std::to_string(step) + ", operation " + std::to_string(operation));
        switch (operation) {
        case 0:
        case 1: {
            const char typed = "0123456789ABCDEF xy"[random(19)];
            QTest::keyClick(edit, typed);
            model.insert(at, QLatin1Char(typed));
            break;
        }
        case 2:
            Key(Qt::Key_Return);
            model.insert(at, QLatin1Char('\n'));
            break;
        case 3:
            Key(Qt::Key_Backspace);
            model.remove(std::max(at - 1, 0), at > 0 ? 1 : 0);
            break;
        case 4:
            Key(Qt::Key_Delete);
            model.remove(at, 1);
            break;
        case 5:
        case 6: {
            const bool right = operation == 5;
            Key(right ? Qt::Key_Right : Qt::Key_Left);
            const int expected = std::clamp(at + (right ? 1 : -1), 0, static_cast<int>(model.size()));
            ASSERT_EQ(textPosition(edit->textCursor().position()), expected);
            break;
        }
        case 7:
        case 8: {
            const int other = random(documentEnd + 1);
            MoveTo(other, QTextCursor::KeepAnchor);
            const int from = std::min(at, textPosition(other));
            const int to = std::max(at, textPosition(other));
            if (operation == 7) {
                Key(Qt::Key_Backspace); // a selection of nothing but a cut is none: one character goes
                model.remove(from == to ? std::max(from - 1, 0) : from,
                             from == to ? (from > 0 ? 1 : 0) : to - from);
            } else {
                QApplication::clipboard()->setText(QStringLiteral("pa\nste"));
                Key(Qt::Key_V, Qt::ControlModifier);
                model.replace(from, to - from, QStringLiteral("pa\nste"));
            }
            break;
        }
        case 9:
            edit->resize(width / 2 + random(width), edit->height());
            driver::ProcessEvents();
            driver::ProcessEvents(); // the lines cut anew may bring or take the scroll bar: once more
            break;
        case 10: // to the end of the line in view, where a cut may be, and on typing
            Key(Qt::Key_End);
            model.insert(textPosition(edit->textCursor().position()), QLatin1Char('z'));
            QTest::keyClick(edit, 'z');
            break;
        case 11: { // three characters selected and typed over
            for (int i = 0; i < 3; ++i) {
                Key(Qt::Key_Right, Qt::ShiftModifier);
            }
            const int to = std::min(at + 3, static_cast<int>(model.size()));
            model.replace(at, to - at, QStringLiteral("w"));
            QTest::keyClick(edit, 'w');
            break;
        }
        case 12: // a word taken out: the box decides what a word is, the text must still agree
            Key(random(2) == 0 ? Qt::Key_Backspace : Qt::Key_Delete, Qt::ControlModifier);
            model = SoftWrapDocument(*edit->document()).Text();
            break;
        case 13: // undo and redo give back the same text
            Key(Qt::Key_Z, Qt::ControlModifier);
            Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        default: { // cut and paste back
            const int other = random(documentEnd + 1);
            MoveTo(other, QTextCursor::KeepAnchor);
            QApplication::clipboard()->clear();
            Key(Qt::Key_X, Qt::ControlModifier);
            Key(Qt::Key_V, Qt::ControlModifier);
            break;
        }
        }
        ASSERT_EQ(edit->Text(), model);
        ASSERT_EQ(SoftWrapDocument(*edit->document()).Text(), model);
        ExpectOneLinePerBlock();
    }
    const QString edited = model;
    for (int i = 0; i < 1000 && edit->Text() != initial; ++i) {
        Key(Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_EQ(edit->Text(), initial);
    for (int i = 0; i < 1000 && edit->Text() != edited; ++i) {
        Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    EXPECT_EQ(edit->Text(), edited);
    EXPECT_EQ(SoftWrapDocument(*edit->document()).Text(), edited);
}

// A screen reader reads the box's text: no line break where a long line is cut, one for CRLF, and
// offsets in that text, the caret's and the change notices' included.
TEST_F(MultiLineEditTest, ScreenReadersGetTheTextWithoutTheCuts)
{
    const std::string hex = HexDigits(3000);
    const std::string text = hex + "\r\n" + Words(50) + "\xE2\x80\xA8x\xE2\x80\xA9y\rz";
    Start(text);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), "Notes");
    const QString spoken = QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(accessible->text(QAccessible::Value), spoken);

    QAccessibleTextInterface* shown = accessible->textInterface();
    ASSERT_NE(shown, nullptr);
    ASSERT_GT(FirstCut().position(), 0) << "the long line is cut";
    EXPECT_EQ(shown->characterCount(), spoken.size());
    EXPECT_EQ(shown->text(0, shown->characterCount()), spoken);
    int start = -1;
    int end = -1;
    const QString firstLine = shown->textAtOffset(3, QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_TRUE(firstLine.startsWith(QString::fromStdString(hex))) << firstLine.size();
    EditSetSel(box, 2500, 2500);
    EXPECT_EQ(shown->cursorPosition(), 2500);
    EXPECT_EQ(shown->text(2500, 2501).toStdString(), hex.substr(2500, 1));
    EXPECT_FALSE(shown->characterRect(2500).isEmpty());

    accessible->editableTextInterface()->insertText(0, QStringLiteral("typed\n"));
    EXPECT_EQ(driver::WindowText(box), "typed\n" + text);
    EXPECT_EQ(Changes(), 1u);
}

TEST_F(MultiLineEditTest, DoubleClickSelectsAWordAcrossItsCuts)
{
    const std::string hex = HexDigits(3000);
    Start("key " + hex + " end");
    const QTextBlock second = FirstCut();
    QTest::mouseDClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier,
                       edit->cursorRect(QTextCursor(second.next())).center());
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), hex);
}

TEST_F(MultiLineEditTest, AfterAPauseTheLinesAreCutAsAFreshTextWouldBe)
{
    const std::string text = HexDigits(64000);
    Start(text, 5);
    driver::TypeText(box, "abc");
    Key(Qt::Key_Delete);
    const auto cuts = [this] {
        QStringList lines;
        for (QTextBlock block = edit->document()->firstBlock(); block.isValid(); block = block.next()) {
            lines << block.text();
        }
        return lines;
    };
    const QStringList typed = cuts();
    QTest::qWait(1000); // typing paused
    const QStringList tidied = cuts();
    EXPECT_NE(tidied, typed); // a shorter line was left after the edit
    SetWindowText(box, driver::WindowText(box).c_str());
    EXPECT_EQ(tidied, cuts());
    EXPECT_EQ(driver::WindowText(box), text.substr(0, 5) + "abc" + text.substr(6));
}

} // namespace

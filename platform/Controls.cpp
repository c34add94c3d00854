// Texts and the operations of the controls.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <cstring>

#include "TextConversion.h"
#include "Window.h"
#include "platform/controls/DropDownList.h"
#include "platform/controls/LineEdit.h"
#include "platform/controls/UpDown.h"
#include "platform/text/MultiLineEdit.h"
#include "platform/window/DialogWindow.h"
#include "platform/window/HandleTable.h"

namespace platform {
namespace {

// Null when the handle's widget is of another class, so callers test the result and then do
// nothing or return their failure value.
template <typename T> T* As(Window window)
{
    return qobject_cast<T*>(HandleTable::Widget(window));
}

// What the window shows as its text; false for windows without one.
bool TextOf(Window window, QString* text)
{
    const WindowEntry* entry = HandleTable::Find(window);
    if (entry == nullptr) {
        return false;
    }
    // The role is tested ahead of the widget's class, because a dialog's text is its window title.
    QWidget* widget = entry->widget.data();
    if (entry->role == WindowRole::Dialog) {
        *text = widget->windowTitle();
    } else if (auto* edit = qobject_cast<LineEdit*>(widget)) {
        *text = edit->text();
    } else if (auto* multiLine = qobject_cast<MultiLineEdit*>(widget)) {
        *text = multiLine->ProgramText();
    } else if (auto* list = qobject_cast<DropDownList*>(widget)) {
        *text = list->currentIndex() >= 0 ? list->currentText() : QString();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        *text = button->text();
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        *text = group->title();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        *text = label->text();
    } else {
        text->clear();
    }
    return true;
}

} // namespace

// Sets the text of whatever the handle stands for. Buttons, group boxes and static texts get their
// accessible name along with it, so a screen reader does not go on saying the old one. Drop-down
// lists, and labels of a kind other than StaticText, are refused with false although TextOf can
// read them.
bool SetWindowText(Window window, const char* text)
{
    const WindowEntry* entry = HandleTable::Find(window);
    if (entry == nullptr) {
        return false;
    }
    const QString value = FromBytes(text);
    QWidget* widget = entry->widget.data();
    if (entry->role == WindowRole::Dialog) {
        widget->setWindowTitle(value);
    } else if (auto* edit = qobject_cast<LineEdit*>(widget)) {
        edit->SetProgramText(value);
    } else if (auto* multiLine = qobject_cast<MultiLineEdit*>(widget)) {
        multiLine->SetProgramText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
        button->setAccessibleName(SpokenName(value));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(value);
        group->setAccessibleName(SpokenName(value));
    } else if (auto* label = qobject_cast<QLabel*>(widget);
               label != nullptr && entry->kind == ControlKind::StaticText) {
        // A box named after this caption keeps its name in step.
        QWidget* box = label->buddy();
        // This has to run while the label still carries its old accessible name: equality with
        // that name is the only sign that the box took its name from the caption. A box named
        // otherwise is left alone.
        if (box != nullptr && box->accessibleName() == label->accessibleName()) {
            box->setAccessibleName(SpokenName(value));
        }
        label->setText(value);
        label->setAccessibleName(SpokenName(value));
    } else {
        return false;
    }
    return true;
}

namespace {

// The window's text as UTF-8; false for windows without one.
bool BytesOf(Window window, QByteArray* bytes)
{
    // Asked before TextOf, which would accept this control too and give its text by way of
    // ProgramText instead.
    if (auto* multiLine = As<MultiLineEdit>(window)) {
        *bytes = multiLine->ProgramBytes();
        return true;
    }
    QString text;
    if (!TextOf(window, &text)) {
        return false;
    }
    *bytes = text.toUtf8();
    return true;
}

} // namespace

// Counts UTF-8 bytes, not characters, and leaves out the closing zero: "é" gives 2, so
// GetWindowText needs a capacity of 3 to return it whole. 0 stands both for an empty text and for
// a window without one.
int GetWindowTextLength(Window window)
{
    QByteArray bytes;
    return BytesOf(window, &bytes) ? static_cast<int>(bytes.size()) : 0;
}

int GetWindowText(Window window, char* buffer, int capacity)
{
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    // Terminated before the lookup, so a failed call leaves an empty string and not the buffer's
    // former content.
    buffer[0] = '\0';
    QByteArray bytes;
    if (!BytesOf(window, &bytes)) {
        return 0;
    }
    // One byte is kept for the closing zero: 10 bytes of text with a capacity of 8 copy 7 and
    // return 7, and a capacity of 1 gives an empty string.
    const int copied = static_cast<int>(qMin<qsizetype>(bytes.size(), capacity - 1));
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(copied));
    buffer[copied] = '\0';
    return copied;
}

bool SetDlgItemText(Window dialog, int id, const char* text)
{
    return SetWindowText(GetDlgItem(dialog, id), text);
}

uint32_t GetDlgItemInt(Window dialog, int id, bool* ok, bool isSigned)
{
    // Cleared first, so each early return below counts as a failure; only ok tells a field holding
    // 0 from one that holds no number.
    if (ok != nullptr) {
        *ok = false;
    }
    QString text;
    if (!TextOf(GetDlgItem(dialog, id), &text)) {
        return 0;
    }
    // Decimal digits only, with a minus sign when signed; anything else, or overflow, is no number.
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    const bool negative = isSigned && trimmed.startsWith(QLatin1Char('-'));
    if (negative) {
        ++i;
    }
    // The limit applies to the digits without their sign, and the negative side reaches one
    // further: signed, "-2147483648" passes and "2147483648" does not.
    const uint64_t limit = !isSigned ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    // Catches an empty field and a lone minus sign, which would otherwise skip the loop and be
    // reported as a valid 0.
    if (i >= trimmed.size()) {
        return 0;
    }
    uint64_t value = 0;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed.at(i).unicode();
        if (c < u'0' || c > u'9') {
            return 0;
        }
        value = value * 10 + (c - u'0');
        // Tested after every digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and 64 bits cannot overflow, however long the text.
        if (value > limit) {
            return 0;
        }
    }
    if (ok != nullptr) {
        *ok = true;
    }
    // Negated in unsigned arithmetic, which is defined for 0x80000000 as well. "-5" comes back as
    // 0xFFFFFFFB, and the caller casts it to a signed type.
    return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value)) : static_cast<uint32_t>(value);
}

void EditLimitText(Window edit, int limit)
{
    if (auto* line = As<LineEdit>(edit)) {
        line->SetLimit(limit);
    } else if (auto* multiLine = As<MultiLineEdit>(edit)) {
        multiLine->SetLimit(limit);
    }
}

void EditSetSel(Window edit, int start, int end)
{
    if (auto* line = As<LineEdit>(edit)) {
        // A negative start removes the selection, whatever end says.
        if (start < 0) {
            line->deselect();
            return;
        }
        const int from = PositionOfByteOffset(line->text(), start, false);
        const int to = PositionOfByteOffset(line->text(), end, false);
        // setSelection wants a start and a length, so ends given in reverse select the same range:
        // positions 7 and 3 become start 3, length 4.
        line->setSelection(qMin(from, to), qAbs(to - from));
    } else if (auto* multiLine = As<MultiLineEdit>(edit)) {
        multiLine->SetSelection(start, end);
    }
}

void EditReplaceSel(Window edit, const char* text)
{
    if (auto* line = As<LineEdit>(edit)) {
        line->ReplaceSelection(FromBytes(text));
    } else if (auto* multiLine = As<MultiLineEdit>(edit)) {
        multiLine->ReplaceSelection(FromBytes(text));
    }
}

int ComboAddString(Window combo, const char* text)
{
    auto* list = As<DropDownList>(combo);
    return list != nullptr ? list->AddItem(FromBytes(text)) : -1;
}

void ComboResetContent(Window combo)
{
    if (auto* list = As<DropDownList>(combo)) {
        list->ResetContent();
    }
}

// -1 means that nothing is selected or that the window is no drop-down list.
int ComboGetCurSel(Window combo)
{
    auto* list = As<DropDownList>(combo);
    return list != nullptr ? list->currentIndex() : -1;
}

bool ComboSetCurSel(Window combo, int index)
{
    auto* list = As<DropDownList>(combo);
    return list != nullptr && list->SetSelection(index);
}

bool ComboSetItemData(Window combo, int index, LParam data)
{
    auto* list = As<DropDownList>(combo);
    if (list == nullptr || index < 0 || index >= list->count()) {
        return false;
    }
    // Stored as qlonglong, the type ComboGetItemData reads back.
    list->setItemData(index, QVariant::fromValue<qlonglong>(data));
    return true;
}

LParam ComboGetItemData(Window combo, int index)
{
    auto* list = As<DropDownList>(combo);
    if (list == nullptr || index < 0 || index >= list->count()) {
        // Data of -1 looks the same as this failure; an item without data gives 0.
        return -1;
    }
    return static_cast<LParam>(list->itemData(index).toLongLong());
}

void ButtonSetCheck(Window button, int state)
{
    auto* widget = As<QAbstractButton>(button);
    if (widget != nullptr && widget->isCheckable()) {
        // Any state other than kBstChecked clears the check.
        widget->setChecked(state == kBstChecked);
    }
}

int ButtonGetCheck(Window button)
{
    auto* widget = As<QAbstractButton>(button);
    return widget != nullptr && widget->isCheckable() && widget->isChecked() ? kBstChecked : kBstUnchecked;
}

void UpDownSetBuddy(Window upDown, Window buddy)
{
    auto* arrows = As<UpDown>(upDown);
    if (arrows == nullptr) {
        return;
    }
    auto* edit = As<LineEdit>(buddy);
    // The arrows are given the buddy whatever its class; only a line edit is also told about the
    // arrows.
    arrows->SetBuddy(HandleTable::Widget(buddy));
    if (edit != nullptr) {
        const WindowEntry* entry = HandleTable::Find(upDown);
        // The flag comes from the style of the up-down, not of the edit.
        edit->SetUpDown(arrows, (entry->style & kUpDownArrowKeys) != 0);
    }
}

void UpDownSetRange(Window upDown, int lower, int upper)
{
    if (auto* arrows = As<UpDown>(upDown)) {
        arrows->SetRange(lower, upper);
    }
}

} // namespace platform

#include "DialogBuilder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "DialogUnits.h"
#include "DialogWindow.h"
#include "HandleTable.h"
#include "ResourceLookup.h"
#include "platform/TextConversion.h"
#include "platform/accessibility/AccessibleInterfaces.h"
#include "platform/controls/DropDownList.h"
#include "platform/controls/LineEdit.h"
#include "platform/controls/RadioButton.h"
#include "platform/controls/UpDown.h"
#include "platform/text/MultiLineEdit.h"

namespace platform {
namespace {

QLabel* MakeImage(const QPixmap& pixmap, QSize size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    if (!pixmap.isNull()) {
        // Scaled from the artwork at the screen's own density, so it stays sharp on a scaled desktop.
        const qreal ratio = parent->devicePixelRatioF();
        QPixmap image = pixmap.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
        label->setPixmap(image);
    }
    return label;
}

QWidget* MakeControl(DialogWindow& dialog, const ControlTemplate& control, QRect place, Instance instance)
{
    const QString text = FromBytes(control.text);
    const bool alignRight = (control.style & kAlignRight) != 0;
    switch (control.kind) {
    case ControlKind::GroupBox: {
        auto* group = new QGroupBox(text, &dialog);
        // The title sits on the frame's top line, as the templates were drawn for, rather than
        // above it, which would push the frame down onto the controls.
        group->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 0.5em; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
            " padding: 0 2px; }"));
        return group;
    }
    case ControlKind::StaticText: {
        auto* label = new QLabel(&dialog);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setAlignment((alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return label;
    }
    case ControlKind::Edit: {
        auto* edit = new LineEdit((control.style & kNumbersOnly) != 0, &dialog);
        edit->setAlignment(alignRight ? Qt::AlignRight : Qt::AlignLeft);
        edit->SetProgramText(text);
        return edit;
    }
    case ControlKind::MultiLineEdit: {
        auto* edit = new MultiLineEdit((control.style & kWantReturn) != 0, &dialog);
        edit->setVerticalScrollBarPolicy((control.style & kVScroll) != 0 ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAsNeeded);
        edit->SetProgramText(text);
        return edit;
    }
    case ControlKind::DropDownList:
        return new DropDownList(&dialog);
    case ControlKind::CheckBox: {
        auto* check = new QCheckBox(text, &dialog);
        if ((control.style & kTextLeft) != 0) {
            check->setLayoutDirection(Qt::RightToLeft);
        }
        QObject::connect(check, &QCheckBox::clicked, check,
                         [check] { DialogWindow::NotifyCommand(check, kBnClicked); });
        return check;
    }
    case ControlKind::RadioButton: {
        auto* radio = new RadioButton(text, &dialog);
        if ((control.style & kTextLeft) != 0) {
            radio->setLayoutDirection(Qt::RightToLeft);
        }
        QObject::connect(radio, &QAbstractButton::clicked, radio, [radio, &dialog] {
            dialog.CheckRadioAlone(radio);
            DialogWindow::NotifyCommand(radio, kBnClicked);
        });
        return radio;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, &dialog);
        button->setAutoDefault(false);
        button->setDefault((control.style & kDefaultButton) != 0);
        QObject::connect(button, &QPushButton::clicked, button,
                         [button] { DialogWindow::NotifyCommand(button, kBnClicked); });
        return button;
    }
    case ControlKind::UpDown:
        return new UpDown((control.style & kUpDownWrap) != 0, &dialog);
    case ControlKind::Icon:
    case ControlKind::Bitmap:
        return MakeImage(LoadImageResource(instance, control.imageId), place.size(), &dialog);
    }
    return new QWidget(&dialog);
}

// The drop-down list's template height includes its open list: the closed box takes its natural
// height and the rest becomes visible rows.
QRect PlaceList(DropDownList& list, QRect place)
{
    const int closed = qMin(place.height(), list.sizeHint().height());
    const int row = list.fontMetrics().height() + 4;
    list.setMaxVisibleItems(qMax(1, (place.height() - closed) / row));
    return QRect(place.topLeft(), QSize(place.width(), closed));
}

bool IsBox(ControlKind kind)
{
    return kind == ControlKind::Edit || kind == ControlKind::MultiLineEdit ||
           kind == ControlKind::DropDownList || kind == ControlKind::UpDown;
}

// The control that captions a box: the static text just before it (an up-down's is its buddy's),
// the check box just before it (the salt box under its check box), or, where option buttons and
// counters stand between (the text boxes under their caption rows), the nearest static text
// before them ending in ':', the templates' mark of a caption. -1 when none.
int CaptionIndex(const DialogTemplate& dialogTemplate, int index)
{
    const auto kind = [&dialogTemplate](int i) { return dialogTemplate.controls[i].kind; };
    int i = index - 1;
    if (kind(index) == ControlKind::UpDown && i >= 0 && kind(i) == ControlKind::Edit) {
        --i;
    }
    if (i < 0) {
        return -1;
    }
    if (kind(i) == ControlKind::StaticText || kind(i) == ControlKind::CheckBox) {
        return i;
    }
    for (; i >= 0 && (kind(i) == ControlKind::RadioButton || kind(i) == ControlKind::StaticText); --i) {
        if (kind(i) == ControlKind::StaticText &&
            FromBytes(dialogTemplate.controls[i].text).trimmed().endsWith(QLatin1Char(':'))) {
            return i;
        }
    }
    return -1;
}

// A box is named after its caption, which screen readers also find as its label: a static text
// as the label's buddy, a check box through the relation it reports.
void LabelBox(const DialogTemplate& dialogTemplate, const std::vector<QWidget*>& widgets, int index)
{
    const int caption = CaptionIndex(dialogTemplate, index);
    if (caption < 0) {
        return;
    }
    QWidget* box = widgets[static_cast<size_t>(index)];
    QWidget* label = widgets[static_cast<size_t>(caption)];
    box->setAccessibleName(label->accessibleName());
    // An up-down shares its buddy's caption, which labels the buddy.
    if (dialogTemplate.controls[index].kind == ControlKind::UpDown) {
        return;
    }
    if (auto* text = qobject_cast<QLabel*>(label)) {
        text->setBuddy(box);
    } else {
        SetCaptionedBox(label, box);
    }
}

} // namespace

void DialogBuilder::Build(DialogWindow& dialog, const DialogTemplate& dialogTemplate, Instance instance)
{
    dialog.setWindowTitle(FromBytes(dialogTemplate.caption));
    const DialogUnits units(dialog.font());
    dialog.setFixedSize(units.X(dialogTemplate.cx), units.Y(dialogTemplate.cy));

    std::vector<QWidget*> widgets;
    QWidget* previousFocusable = nullptr;
    QLabel* pendingMnemonic = nullptr;
    for (int i = 0; i < dialogTemplate.controlCount; ++i) {
        const ControlTemplate& control = dialogTemplate.controls[i];
        QRect place = units.Rect(control.x, control.y, control.cx, control.cy);
        QWidget* widget = MakeControl(dialog, control, place, instance);
        if (auto* list = qobject_cast<DropDownList*>(widget)) {
            place = PlaceList(*list, place);
        }
        widget->setGeometry(place);

        WindowEntry entry;
        entry.role = WindowRole::Control;
        entry.kind = control.kind;
        entry.id = control.id;
        entry.style = control.style;
        entry.index = i;
        entry.parent = dialog.Handle();
        dialog.AddControl(HandleTable::Add(widget, entry));

        widgets.push_back(widget);
        if (IsBox(control.kind)) {
            LabelBox(dialogTemplate, widgets, i); // its caption came before it
        } else {
            widget->setAccessibleName(SpokenName(FromBytes(control.text)));
        }

        if (widget->focusPolicy() != Qt::NoFocus && control.kind != ControlKind::StaticText) {
            widget->installEventFilter(&dialog);
            if (pendingMnemonic != nullptr) {
                pendingMnemonic->setBuddy(widget);
                pendingMnemonic = nullptr;
            }
            if (previousFocusable != nullptr) {
                QWidget::setTabOrder(previousFocusable, widget);
            }
            previousFocusable = widget;
        }
        if (control.kind == ControlKind::StaticText && FromBytes(control.text).contains(QLatin1Char('&'))) {
            pendingMnemonic = static_cast<QLabel*>(widget);
        }
    }
}

} // namespace platform

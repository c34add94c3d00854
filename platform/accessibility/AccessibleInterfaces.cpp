#include "AccessibleInterfaces.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

#include "platform/controls/Bubble.h"
#include "platform/controls/RadioButton.h"
#include "platform/controls/UpDown.h"
#include "platform/text/MultiLineEdit.h"
#include "platform/text/MultiLineEditAccessible.h"
#include "platform/window/BusyGate.h"
#include "platform/window/DialogWindow.h"

namespace platform {
namespace {

constexpr const char* kCaptionedBoxProperty = "varnelCaptionedBox";

QWidget* CaptionedBox(const QWidget* checkBox)
{
    return checkBox->property(kCaptionedBoxProperty).value<QPointer<QWidget>>().data();
}

// The toolkit calls a checkable button a radio button only when it unchecks its siblings itself;
// the dialog does that here (a group is a run of the template), so the role is given outright.
class OptionButtonAccessible : public QAccessibleWidget
{
public:
    OptionButtonAccessible(QAbstractButton* button, QAccessible::Role role) : QAccessibleWidget(button, role)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Button()->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) {
            names.prepend(toggleAction());
        }
        return names;
    }

    void doAction(const QString& name) override
    {
        // A click, so the dialog hears of it as of the user's own; while work runs, nothing.
        if (name == toggleAction() && widget()->isEnabled()) {
            if (BusyGate::LetsAction(widget())) {
                Button()->click();
            }
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto relations = QAccessibleWidget::relations(match);
        QWidget* box = CaptionedBox(widget());
        if ((match & QAccessible::Labelled) != 0 && box != nullptr) {
            relations.append({QAccessible::queryAccessibleInterface(box), QAccessible::Labelled});
        }
        return relations;
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// The bubble paints its title and text itself; the alert carries them as name and description.
class BubbleAccessible : public QAccessibleWidget
{
public:
    explicit BubbleAccessible(Bubble* bubble) : QAccessibleWidget(bubble, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text kind) const override
    {
        const auto* bubble = static_cast<const Bubble*>(widget());
        switch (kind) {
        case QAccessible::Name:
            return bubble->Title();
        case QAccessible::Description:
            return bubble->Text();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

// A dialog's push button. A screen reader's Press goes through the busy gate before the button
// moves: while work runs it cancels (on the cancel button) or does nothing, where the toolkit's
// own interface would start an animated click that lands a moment later, perhaps after the work.
class PushButtonAccessible : public QAccessibleWidget
{
public:
    explicit PushButtonAccessible(QPushButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = Button()->isDown();
        state.defaultButton = Button()->isDefault();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) {
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
        } else if (widget()->isEnabled() && BusyGate::LetsAction(widget())) {
            Button()->animateClick();
        }
    }

private:
    QPushButton* Button() const { return static_cast<QPushButton*>(widget()); }
};

// The toolkit tells of a multi-line box's caret moves and edits in positions of its document,
// whose blocks also end where long lines are cut; the box's accessible text counts positions in
// its text (MultiLineEditAccessible). The notices are told again here in those, and the ones that
// only moved cuts are dropped.
void TellInTextPositions(QAccessibleEvent* event);

// Hands a notice on to the handler installed before, or to the platform's bridge, which the toolkit
// calls itself when no handler is installed.
QAccessible::UpdateHandler g_nextUpdateHandler = nullptr;
bool g_updatesInstalled = false;

void Tell(QAccessibleEvent* event)
{
    if (g_nextUpdateHandler != nullptr) {
        g_nextUpdateHandler(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&TellInTextPositions);
}

void TellInTextPositions(QAccessibleEvent* event)
{
    auto* edit = qobject_cast<MultiLineEdit*>(event->object());
    if (edit == nullptr) {
        Tell(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextCaretMoved: {
        auto* caret = static_cast<QAccessibleTextCursorEvent*>(event);
        QAccessibleTextCursorEvent told(edit, edit->TextPosition(caret->cursorPosition()));
        Tell(&told);
        return;
    }
    case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        const int start = edit->TextPosition(inserted->changePosition());
        const int end = edit->TextPosition(inserted->changePosition() +
                                           static_cast<int>(inserted->textInserted().size()));
        if (end > start) {
            QAccessibleTextInsertEvent told(edit, start, edit->AccessibleText().mid(start, end - start));
            Tell(&told);
        }
        return;
    }
    case QAccessible::TextRemoved: {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent told(edit, edit->TextPosition(removed->changePosition()),
                                        removed->textRemoved());
        Tell(&told);
        return;
    }
    case QAccessible::TextUpdated: {
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        const int start = edit->TextPosition(updated->changePosition());
        const int end =
            edit->TextPosition(updated->changePosition() + static_cast<int>(updated->textInserted().size()));
        QAccessibleTextUpdateEvent told(edit, start, updated->textRemoved(),
                                        edit->AccessibleText().mid(start, end - start));
        Tell(&told);
        return;
    }
    default:
        Tell(event);
        return;
    }
}

QAccessibleInterface* MakeInterface(const QString&, QObject* object)
{
    if (auto* dialog = qobject_cast<DialogWindow*>(object)) {
        return new QAccessibleWidget(dialog, QAccessible::Dialog);
    }
    if (auto* radio = qobject_cast<RadioButton*>(object)) {
        return new OptionButtonAccessible(radio, QAccessible::RadioButton);
    }
    if (auto* check = qobject_cast<QCheckBox*>(object);
        check != nullptr && qobject_cast<DialogWindow*>(check->parentWidget()) != nullptr) {
        return new OptionButtonAccessible(check, QAccessible::CheckBox);
    }
    if (auto* push = qobject_cast<QPushButton*>(object);
        push != nullptr && qobject_cast<DialogWindow*>(push->parentWidget()) != nullptr) {
        return new PushButtonAccessible(push);
    }
    if (auto* bubble = qobject_cast<Bubble*>(object)) {
        return new BubbleAccessible(bubble);
    }
    if (auto* edit = qobject_cast<MultiLineEdit*>(object)) {
        return new MultiLineEditAccessible(edit);
    }
    if (auto* upDown = qobject_cast<UpDown*>(object)) {
        return new QAccessibleWidget(upDown, QAccessible::Grouping);
    }
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces()
{
    QAccessible::installFactory(&MakeInterface);
    if (!g_updatesInstalled) {
        g_nextUpdateHandler = QAccessible::installUpdateHandler(&TellInTextPositions);
        g_updatesInstalled = true;
    }
}

void SetCaptionedBox(QWidget* checkBox, QWidget* box)
{
    checkBox->setProperty(kCaptionedBoxProperty, QVariant::fromValue(QPointer<QWidget>(box)));
}

} // namespace platform

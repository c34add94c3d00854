#include "AccessibleInterfaces.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QPointer>

#include "platform/controls/Bubble.h"
#include "platform/controls/RadioButton.h"
#include "platform/controls/UpDown.h"
#include "platform/text/MultiLineEdit.h"
#include "platform/text/MultiLineEditAccessible.h"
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
        // A click, so the dialog hears of it as of the user's own.
        if (name == toggleAction() && widget()->isEnabled()) {
            Button()->click();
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
}

void SetCaptionedBox(QWidget* checkBox, QWidget* box)
{
    checkBox->setProperty(kCaptionedBoxProperty, QVariant::fromValue(QPointer<QWidget>(box)));
}

} // namespace platform

/*
 * Wraps the toolkit's combo box so that the dialog hears only of selections the user makes. The
 * program's own calls raise programChange_ around each change, and the handler connected in the
 * constructor stays silent while it is set; ChooseAsUser leaves it down.
 */
#include "DropDownList.h"

#include "platform/window/DialogWindow.h"

namespace platform {

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // The open list shows as many rows as the template's height gives (maxVisibleItems).
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!programChange_) {
            DialogWindow::NotifyCommand(this, kCbnSelChange);
        }
    });
}

int DropDownList::AddItem(const QString& text)
{
    programChange_ = true;
    const int previous = currentIndex();
    addItem(text);
    // The toolkit selects the first item added to an empty list, so an absent selection is put
    // back.
    if (previous < 0) {
        setCurrentIndex(-1);
    }
    programChange_ = false;
    return count() - 1;
}

void DropDownList::ResetContent()
{
    programChange_ = true;
    clear();
    programChange_ = false;
}

bool DropDownList::SetSelection(int index)
{
    programChange_ = true;
    const bool valid = index >= 0 && index < count();
    setCurrentIndex(valid ? index : -1);
    programChange_ = false;
    return valid;
}

void DropDownList::ChooseAsUser(int index)
{
    if (index >= 0 && index < count()) {
        setCurrentIndex(index);
        emit activated(index);
    }
}

} // namespace platform

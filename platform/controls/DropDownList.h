#pragma once

#include <QComboBox>

namespace platform {

// Non-editable list box that drops down. Only the user's changes of the selection are notified;
// adding the first item selects nothing, as on the desktop.
class DropDownList : public QComboBox
{
    Q_OBJECT
public:
    explicit DropDownList(QWidget* parent);
    int AddItem(const QString& text);
    void ResetContent();
    bool SetSelection(int index);
    // A selection as the user makes it: notified like a choice in the open list.
    void ChooseAsUser(int index);

private:
    bool programChange_ = false;
};

} // namespace platform

#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace platform {

// The window's system menu: "&Close" first, then the entries the program appends. It opens as a
// popup, so it is reachable whatever the desktop draws around the window.
class SystemMenu
{
public:
    SystemMenu();
    void Append(int commandId, const QString& text); // empty text: a separator
    // Opens the popup; choosing an entry calls chosen with its command id.
    void Open(QWidget* parent, QPoint globalPosition, const std::function<void(int)>& chosen) const;

private:
    struct Entry {
        int commandId;
        QString text;
    };
    std::vector<Entry> entries_;
};

} // namespace platform

/*
 * Stores the menu's entries and builds a fresh QMenu from them on each opening, so appended
 * entries show up the next time it opens.
 */
#include "SystemMenu.h"

#include <QMenu>

#include "platform/Messages.h"

namespace platform {

SystemMenu::SystemMenu()
{
    entries_.push_back({static_cast<int>(kScClose), QStringLiteral("&Close")});
}

void SystemMenu::Append(int commandId, const QString& text)
{
    entries_.push_back({commandId, text});
}

void SystemMenu::Open(QWidget* parent, QPoint globalPosition, const std::function<void(int)>& chosen) const
{
    auto* menu = new QMenu(parent);
    // popup returns at once, so the menu must outlive this call; it deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("varnelSystemMenu"));
    for (const Entry& entry : entries_) {
        if (entry.text.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setData(entry.commandId);
        const int commandId = entry.commandId;
        // Captures chosen by value, because the caller's function object may be gone by the time
        // an entry is picked.
        QObject::connect(action, &QAction::triggered, menu, [chosen, commandId] { chosen(commandId); });
    }
    menu->popup(globalPosition);
}

} // namespace platform

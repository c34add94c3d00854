#include "Application.h"

#include <QWidget>

#include "platform/accessibility/AccessibleInterfaces.h"
#include "platform/window/HookTable.h"

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    InstallAccessibleInterfaces();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Key and mouse events reach a top-level QWindow first, which hands them to the widget; the
    // hooks see them at the widget only, so once.
    if (receiver->isWidgetType() && HookTable::Filter(static_cast<QWidget*>(receiver), event)) {
        return true;
    }
    return QApplication::notify(receiver, event);
}

} // namespace platform

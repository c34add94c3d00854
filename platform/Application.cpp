#include "Application.h"

#include <QWidget>

#include "AccessibleInterfaces.h"
#include "HookTable.h"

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

// Fontconfig keeps its configuration until process exit without freeing it; the leak checker of
// sanitizer builds reads this list and leaves that library's blocks alone. Other builds never
// call it.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

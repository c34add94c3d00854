#pragma once

#include <QApplication>

namespace platform {

// The application object: every event passes through notify once on its way to a widget, which is
// where the keyboard and mouse hooks look at it.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform

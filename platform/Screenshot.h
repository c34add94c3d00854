#pragma once

class QString;
class QWidget;

namespace platform {

// Renders a window to a PNG: a dialog with a plain frame and caption (a headless run has no
// window manager to draw one) and any visible bubble it owns at its place on screen.
class Screenshot
{
public:
    static bool Save(QWidget* window, const QString& path);
};

} // namespace platform

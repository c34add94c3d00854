#pragma once

class QWidget;

namespace platform {

// What screen readers are told about the layer's own widgets where the toolkit's defaults would
// mislead them: dialogs as dialogs, radio buttons whose group the dialog manages as radio
// buttons, the bubble as an alert, a check box that captions a box as that box's label, and a
// multi-line box's text without the cuts of its long lines.
void InstallAccessibleInterfaces();

// Records that a check box captions a box (the salt box under its check box), so a screen reader
// finds the label from the check box's side.
void SetCaptionedBox(QWidget* checkBox, QWidget* box);

} // namespace platform

#pragma once

#include "platform/DialogTemplate.h"

namespace platform {

class DialogWindow;

// Makes the controls of a template inside a dialog: widgets of the right kinds at their places in
// dialog units, handles, notifications, tab order and accessible names.
class DialogBuilder
{
public:
    static void Build(DialogWindow& dialog, const DialogTemplate& dialogTemplate, Instance instance);
};

} // namespace platform

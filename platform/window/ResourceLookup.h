#pragma once

#include <QPixmap>

#include "platform/DialogTemplate.h"

namespace platform {

const DialogTemplate* FindDialogTemplate(Instance instance, int id);
// The image resource decoded; a null pixmap when it is missing or unreadable.
QPixmap LoadImageResource(Instance instance, int id);

} // namespace platform

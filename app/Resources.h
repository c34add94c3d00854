#pragma once

#include "platform/DialogTemplate.h"

// What the program's instance handle stands for: dialogs 130 (main) and 120 (About), icon 104,
// the About logo 108 and the version table.
extern const platform::Resources kProgramResources;

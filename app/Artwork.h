#pragma once

#include "platform/DialogTemplate.h"

// The program's own artwork as PNG bytes: the program icon (104) and the About box logo (108).
extern const platform::ImageResource kProgramIcon;
extern const platform::ImageResource kAboutLogo;

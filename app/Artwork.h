#pragma once

#include "platform/DialogTemplate.h"

// The program's own artwork as PNG bytes: the program icon and the About box logo, by number.
constexpr int kProgramIconId = 104;
constexpr int kAboutLogoId = 108;
extern const platform::ImageResource kProgramIcon;
extern const platform::ImageResource kAboutLogo;

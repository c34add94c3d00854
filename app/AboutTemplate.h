#pragma once

#include "platform/DialogTemplate.h"

// Dialog template 120: the About box.
extern const platform::DialogTemplate kAboutTemplate;

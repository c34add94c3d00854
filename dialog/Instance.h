#pragma once

#include "platform/DialogTemplate.h"

// The program's resources (templates, images, version table), set by the entry point before the
// first dialog runs.
extern platform::Instance g_instance;

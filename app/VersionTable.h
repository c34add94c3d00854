#pragma once

#include "platform/DialogTemplate.h"

// The program's version table, read by the About box.
extern const platform::VersionTable kVersionTable;

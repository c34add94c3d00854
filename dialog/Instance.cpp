/*
 * Holds the program's single resource handle, null until startup assigns it.
 */
#include "Instance.h"

platform::Instance g_instance = nullptr;

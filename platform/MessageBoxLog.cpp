/*
 * Keeps the latest recorded box and the automatic-answer switch in file-scope variables, so each
 * Record replaces the one before, and Forget clears the box but not the switch.
 */
#include "MessageBoxLog.h"

namespace platform {
namespace {

MessageBoxLog::Entry last;
bool automatic = false;

} // namespace

void MessageBoxLog::Record(const char* text, const char* caption, uint32_t style)
{
    last.shown = true;
    last.text = text != nullptr ? text : "";
    last.caption = caption != nullptr ? caption : "";
    last.style = style;
}

// The reference stays valid, but its contents change with the next Record or Forget.
const MessageBoxLog::Entry& MessageBoxLog::Last()
{
    return last;
}

void MessageBoxLog::Forget()
{
    last = Entry();
}

bool MessageBoxLog::Automatic()
{
    return automatic;
}

void MessageBoxLog::SetAutomatic(bool on)
{
    automatic = on;
}

} // namespace platform

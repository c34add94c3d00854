#pragma once

#include <string>

#include "buffer/AutoBuff.h"
#include "tests/support/NamedRows.h"

namespace {

// The buffer's content as a string, NULs included; empty for a buffer without storage.
std::string Content(const AutoBuff& buffer)
{
    if (buffer.Data() == nullptr)
        return {};
    return {reinterpret_cast<const char*>(buffer.Data()), static_cast<size_t>(buffer.Length())};
}

} // namespace

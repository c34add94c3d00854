#pragma once

#include <cstdint>
#include <vector>

#include "DialogTemplate.h"

namespace platform {

// The compiled-in version table as one self-contained block, and the query of a value in it by
// "\StringFileInfo\<table>\<key>" (names compared without regard to case, as the desktop does).
// Layout: total size (4 bytes), "VRSN", the table name, then key and value pairs, all NUL-ended.
class VersionBlock
{
public:
    static std::vector<uint8_t> Serialize(const VersionTable& table);
    // value points into the block; length counts the characters with the terminating NUL.
    static bool Query(const void* block, const char* subBlock, const char** value, uint32_t* length);
};

} // namespace platform

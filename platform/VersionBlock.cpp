/*
 * Packs a version table into one block of bytes and looks values up in it by path. Serialize()
 * writes the header and then the strings, and Query() walks the same layout from front to back.
 * Query() is given no size: it takes its limit from the block's first four bytes, in the machine's
 * own byte order, so at least the 8 header bytes must be readable.
 */
#include "VersionBlock.h"

#include <cstring>
#include <string_view>
#include <strings.h>

namespace platform {
namespace {

constexpr char kMagic[4] = {'V', 'R', 'S', 'N'};
constexpr size_t kHeader = 8;
constexpr std::string_view kPrefix = "\\StringFileInfo\\";

void Append(std::vector<uint8_t>& block, const char* text)
{
    // A null text is written as an empty string, so that keys and values stay in pairs.
    const char* safe = text != nullptr ? text : "";
    block.insert(block.end(), safe, safe + std::strlen(safe) + 1);
}

bool SameName(std::string_view a, std::string_view b)
{
    // The sizes are compared first, so the comparison stays within both views.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The NUL-ended string at offset within size bytes, or an empty view when it runs off the end.
std::string_view StringAt(const char* bytes, size_t size, size_t offset)
{
    // Failure gives a view with null data, while an empty string that was found points at its NUL;
    // Query() tells them apart by that.
    if (offset >= size) {
        return {};
    }
    const void* end = std::memchr(bytes + offset, '\0', size - offset);
    if (end == nullptr) {
        return {};
    }
    return std::string_view(bytes + offset, static_cast<const char*>(end) - (bytes + offset));
}

} // namespace

std::vector<uint8_t> VersionBlock::Serialize(const VersionTable& table)
{
    std::vector<uint8_t> block(kHeader);
    std::memcpy(block.data() + 4, kMagic, 4);
    Append(block, table.name);
    for (int i = 0; i < table.count && table.strings != nullptr; ++i) {
        Append(block, table.strings[i].key);
        Append(block, table.strings[i].value);
    }
    // The size is known only now, and data() is asked for again because appending may have moved
    // the bytes.
    const uint32_t size = static_cast<uint32_t>(block.size());
    std::memcpy(block.data(), &size, 4);
    return block;
}

bool VersionBlock::Query(const void* block, const char* subBlock, const char** value, uint32_t* length)
{
    if (block == nullptr || subBlock == nullptr || value == nullptr || length == nullptr) {
        return false;
    }
    const char* bytes = static_cast<const char*>(block);
    uint32_t size = 0;
    std::memcpy(&size, bytes, 4);
    if (size < kHeader || std::memcmp(bytes + 4, kMagic, 4) != 0) {
        return false;
    }
    const std::string_view path(subBlock);
    if (path.size() < kPrefix.size() || !SameName(path.substr(0, kPrefix.size()), kPrefix)) {
        return false;
    }
    const std::string_view rest = path.substr(kPrefix.size());
    // The table name ends at the first backslash; any later one belongs to the key.
    const size_t slash = rest.find('\\');
    if (slash == std::string_view::npos) {
        return false;
    }
    const std::string_view tableName = rest.substr(0, slash);
    const std::string_view keyName = rest.substr(slash + 1);
    size_t offset = kHeader;
    const std::string_view name = StringAt(bytes, size, offset);
    if (!SameName(name, tableName)) {
        return false;
    }
    offset += name.size() + 1;
    // With table "T", key "A" and value "xy", the key is at 10, the value at 12, and the next
    // offset is 15, the block's size, which ends the walk.
    while (offset < size) {
        const std::string_view key = StringAt(bytes, size, offset);
        if (key.data() == nullptr) {
            return false;
        }
        const size_t valueOffset = offset + key.size() + 1;
        const std::string_view text = StringAt(bytes, size, valueOffset);
        if (valueOffset >= size || text.data() == nullptr) {
            return false;
        }
        // The first matching pair wins, and the outputs are written only here. An empty value
        // gives length 1.
        if (SameName(key, keyName)) {
            *value = text.data();
            *length = static_cast<uint32_t>(text.size() + 1);
            return true;
        }
        offset = valueOffset + text.size() + 1;
    }
    return false;
}

} // namespace platform

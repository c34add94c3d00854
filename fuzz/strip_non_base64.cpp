// Filters any input as a buffer and as a text, compares both with a plain byte-by-byte filter,
// and checks that what survives the filter, once decoded, encodes and decodes back to the same bytes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"

namespace {

bool IsBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > AutoBuff::kMaxSize - 1)
        return 0;
    std::string expected;
    for (size_t i = 0; i < size && data[i] != '\0'; ++i)
        if (IsBase64Char(static_cast<char>(data[i])))
            expected += static_cast<char>(data[i]);

    AutoBuff buffer;
    if (size > 0 && !buffer.Assign(data, static_cast<int32_t>(size)))
        std::abort();
    const int32_t kept = StripNonBase64(buffer);
    if (kept != static_cast<int32_t>(expected.size()) || buffer.Length() != kept)
        std::abort();
    if (kept > 0 &&
        (std::memcmp(buffer.Data(), expected.data(), expected.size()) != 0 || buffer.Data()[kept] != 0))
        std::abort();

    std::string text(reinterpret_cast<const char*>(data), size);
    if (StripNonBase64(text.data()) != kept || std::strcmp(text.c_str(), expected.c_str()) != 0)
        std::abort();

    const int32_t decoded = Base64Decode(buffer);
    if (decoded > 0) {
        AutoBuff bytes;
        if (!bytes.Assign(buffer.Data(), decoded) || Base64Encode(bytes) != kept ||
            Base64Decode(bytes) != decoded ||
            std::memcmp(bytes.Data(), buffer.Data(), static_cast<size_t>(decoded)) != 0)
            std::abort();
    }
    return 0;
}

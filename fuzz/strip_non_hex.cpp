// Filters any input as a buffer, compares it with a plain byte-by-byte filter, and checks that
// what survives the filter, decoded and encoded, comes back unchanged (in upper case).
#include <cstdlib>
#include <cstring>
#include <string>

#include "buffer/AutoBuff.h"
#include "buffer/HexCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > AutoBuff::kMaxSize - 1)
        return 0;
    std::string expected;
    for (size_t i = 0; i < size && data[i] != '\0'; ++i) {
        const char c = static_cast<char>(data[i]);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))
            expected += c;
    }

    AutoBuff buffer;
    if (size > 0 && !buffer.Assign(data, static_cast<int32_t>(size)))
        std::abort();
    const int32_t kept = StripNonHex(buffer);
    if (kept != static_cast<int32_t>(expected.size()) || buffer.Length() != kept)
        std::abort();
    if (kept > 0 &&
        (std::memcmp(buffer.Data(), expected.data(), expected.size()) != 0 || buffer.Data()[kept] != 0))
        std::abort();

    if (kept > 0 && kept % 2 == 0) {
        if (HexDecode(buffer) != kept / 2)
            std::abort();
        AutoBuff bytes;
        if (!bytes.Assign(buffer.Data(), buffer.Length()) || HexEncode(bytes) != kept)
            std::abort();
        for (size_t i = 0; i < expected.size(); ++i)
            if (bytes.Data()[i] !=
                (expected[i] >= 'a' && expected[i] <= 'f' ? expected[i] - 32 : expected[i]))
                std::abort();
    }
    return 0;
}

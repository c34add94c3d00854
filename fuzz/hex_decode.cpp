// Decodes any input in every form, each into storage of exactly the size it claims, and checks
// that encoding any input and decoding it again gives the input back.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "buffer/AutoBuff.h"
#include "buffer/HexCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > AutoBuff::kMaxSize - 1)
        return 0;
    const auto count = static_cast<int32_t>(size);

    const int32_t capacity = count / 2;
    auto out = std::make_unique<uint8_t[]>(static_cast<size_t>(capacity));
    const int32_t decoded = HexDecode(out.get(), capacity, data, count);
    if (decoded != 0 && decoded != count / 2)
        std::abort();

    AutoBuff text;
    if (count > 0 && !text.Assign(data, count))
        std::abort();
    AutoBuff bytes;
    if (HexDecode(bytes, text) != decoded)
        std::abort();
    if (decoded != 0 && std::memcmp(bytes.Data(), out.get(), static_cast<size_t>(decoded)) != 0)
        std::abort();
    if (HexDecode(text) != decoded)
        std::abort();

    if (count < 1 || count > 32767)
        return 0;
    AutoBuff source;
    if (!source.Assign(data, count))
        std::abort();
    AutoBuff encoded;
    if (HexEncode(encoded, source) != 2 * count || HexDecode(encoded) != count ||
        std::memcmp(encoded.Data(), data, size) != 0)
        std::abort();
    return 0;
}

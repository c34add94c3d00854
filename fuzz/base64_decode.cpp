// Decodes any input in every form, each into storage of exactly the size it claims, checks that
// an accepted text has "=" only as padding at its end, and that encoding any input and decoding it
// again gives the input back.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"

namespace {

bool PaddingOnlyAtEnd(const uint8_t* text, int32_t count)
{
    const void* pad = std::memchr(text, '=', static_cast<size_t>(count));
    if (pad == nullptr)
        return true;
    const auto at = static_cast<const uint8_t*>(pad) - text;
    const auto pads = count - at;
    return (pads == 1 || (pads == 2 && text[count - 1] == '=')) && count % 4 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > AutoBuff::kMaxSize - 1)
        return 0;
    const auto count = static_cast<int32_t>(size);

    const int32_t capacity = Base64DecodedSize(count);
    auto out = std::make_unique<uint8_t[]>(static_cast<size_t>(capacity));
    const int32_t decoded = Base64Decode(out.get(), capacity, data, count);
    if (decoded != 0 && !PaddingOnlyAtEnd(data, count))
        std::abort();
    if (decoded != 0 && (decoded > capacity || decoded < capacity - 2))
        std::abort();

    AutoBuff text;
    if (count > 0 && !text.Assign(data, count))
        std::abort();
    AutoBuff bytes;
    if (Base64Decode(bytes, text) != decoded)
        std::abort();
    if (decoded != 0 && std::memcmp(bytes.Data(), out.get(), static_cast<size_t>(decoded)) != 0)
        std::abort();
    if (Base64Decode(text) != decoded)
        std::abort();

    if (count < 1 || count > 49148)
        return 0;
    AutoBuff source;
    if (!source.Assign(data, count))
        std::abort();
    const int32_t length = Base64EncodedSize(count);
    if (Base64Encode(source) != length || Base64Decode(source) != count ||
        std::memcmp(source.Data(), data, size) != 0)
        std::abort();
    return 0;
}

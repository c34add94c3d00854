#pragma once

// Running a whole streamed operation of the cipher context, its input in pieces of any size, and
// the made-up inputs the stream tests feed it.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "crypto/ciphers/SymCryptoCtx.h"
#include "tests/support/Patterns.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Sealed {
    Veltra::StreamResult result = Veltra::StreamResult::Ok;
    Bytes out;
    Bytes tag;
};

// Runs a whole stream, the input cut into pieces of the given size (0: one piece).
Sealed RunStream(Veltra::SymCryptoCtx& ctx, bool encrypt, const Veltra::StreamSettings& settings,
                 const Bytes& in, size_t piece)
{
    Sealed sealed;
    sealed.result = encrypt ? ctx.StartEncryptStream(settings) : ctx.StartDecryptStream(settings);
    if (sealed.result != Veltra::StreamResult::Ok)
        return sealed;
    const size_t step = piece == 0 ? std::max<size_t>(in.size(), 1) : piece;
    Bytes out(ctx.StreamRoom(step));
    size_t written = 0;
    for (size_t at = 0; at < in.size(); at += step) {
        const size_t n = std::min(step, in.size() - at);
        sealed.result = ctx.StreamUpdate({in.data() + at, n}, out, written);
        if (sealed.result != Veltra::StreamResult::Ok)
            return sealed;
        sealed.out.insert(sealed.out.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written));
    }
    sealed.tag.resize(encrypt ? static_cast<size_t>(settings.tagLength) : 0);
    sealed.result = ctx.FinishStream(out, written, sealed.tag);
    sealed.out.insert(sealed.out.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written));
    return sealed;
}

} // namespace

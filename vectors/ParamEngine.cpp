/*
 * Runs a streamed MAC or a key derivation and reports it as an Outcome of flag, code and bytes.
 * StreamMac and WholeMac both go through RunMac and differ only in piece size, so one input can be
 * fed both ways. Start, Update and Finish run in that order, and the first failure ends the chain.
 */
#include <algorithm>

#include "CatalogueEngine.h"
#include "buffer/AutoBuff.h"
#include "crypto/mac/Authentication.h"

// The engine's calls for the command line's MACs, digests and derivations.
namespace vectors::engine {

namespace {

// As StreamAuthenticate's pieces: a few bytes, so that every boundary case of the stream is met.
constexpr size_t kMacPiece = 7;

Outcome RunMac(Veltra::DigestId d, const Bytes& key, const Bytes& data, const Veltra::MacParams& params,
               size_t piece)
{
    Veltra::AuthStream stream;
    AutoBuff output;
    Veltra::AuthResult result = stream.Start(d, key, params);
    // 16 bytes with a piece of 7 go in as 7, 7 and 2; empty data goes straight to Finish. A piece
    // of zero would never advance.
    for (size_t at = 0; result.Ok() && at < data.size(); at += piece)
        result = stream.Update(std::span(data).subspan(at, std::min(piece, data.size() - at)));
    if (result.Ok())
        result = stream.Finish(output);
    Outcome outcome;
    outcome.ok = result.Ok();
    outcome.code = result.Code();
    if (!output.IsEmpty())
        outcome.bytes.assign(output.Data(), output.Data() + output.Length());
    return outcome;
}

} // namespace

Outcome StreamMac(Veltra::DigestId d, const Bytes& key, const Bytes& data, const Veltra::MacParams& params)
{
    return RunMac(d, key, data, params, kMacPiece);
}

Outcome WholeMac(Veltra::DigestId d, const Bytes& key, const Bytes& data, const Veltra::MacParams& params)
{
    return RunMac(d, key, data, params, std::max<size_t>(data.size(), 1));
}

Outcome DeriveRaw(const Veltra::KeyGenParams& params, const Bytes& pass, const Bytes& salt, size_t length)
{
    AutoBuff passBuff;
    AutoBuff saltBuff;
    // An empty input leaves its buffer unassigned; a failed Assign returns before any derivation.
    if ((!pass.empty() && !passBuff.Assign(pass.data(), static_cast<int32_t>(pass.size()))) ||
        (!salt.empty() && !saltBuff.Assign(salt.data(), static_cast<int32_t>(salt.size()))))
        return Outcome{};
    Outcome outcome;
    // The length argument reaches DeriveBytes only as the size of this buffer.
    outcome.bytes.resize(length);
    const Veltra::KeyGenStatus status = Veltra::DeriveBytes(params, passBuff, saltBuff, outcome.bytes);
    outcome.ok = status == Veltra::KeyGenStatus::Ok;
    outcome.code = static_cast<int>(status);
    return outcome;
}

} // namespace vectors::engine

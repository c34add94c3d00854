/*
 * Drives one encryption or decryption from the reader to the writer. RunCipher starts the stream,
 * then either gives the whole message to UpdateWhole or loops over read, update and write; both
 * ways meet again at FinishStream. Stream results other than Ok go through Explain, which passes
 * cipher and tag failures on to ExplainCipherFailure. A tag at the end of the data is known only
 * once the reader has reached that end, so it is copied before the start for a whole message and
 * after the loop otherwise.
 */
#include "cli/commands/CipherPump.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "cli/commands/CipherFailure.h"
#include "cli/io/PieceBuffer.h"
#include "cli/options/Choices.h"
#include "crypto/catalogue/CatalogueInfo.h"

namespace {

using Veltra::StreamResult;

// Gives true for Ok alone, so a caller may return its result directly. The length is what was
// known or read at the time of the failure; it can be below the limit, and the message then says
// "more" in place of a number.
bool Explain(StreamResult result, const CipherJob& job, const Veltra::SymCryptoCtx& ctx, uint64_t length,
             const DataWriter& writer, Problem& problem)
{
    const std::string label = CellLabel(job.cell);
    switch (result) {
    case StreamResult::Ok:
        return true;
    case StreamResult::TooLong: {
        // The standard's limit (CCM's depends on the nonce: its length field takes 15 - nonce
        // length bytes) or, for a cell that takes the message whole, what it takes.
        const size_t nonce =
            job.settings.nonce.empty() ? static_cast<size_t>(ctx.IvLength()) : job.settings.nonce.size();
        // By CCM's rule a 13-byte nonce leaves a 2-byte length field, so 65535 bytes at most; a
        // 12-byte nonce leaves 3 bytes, so 16777215.
        uint64_t most = Veltra::MessageLimit(ctx.BoundCipher(), static_cast<int>(nonce));
        if (Veltra::TakesWholeMessage(job.cell))
            most = std::min(most, static_cast<uint64_t>(Veltra::kWholeMessageLimit));
        const bool ccm = job.cell.mode == Veltra::ModeId::Ccm;
        return problem.Set(kExitBadInput,
                           label + (ccm ? " with a " + std::to_string(nonce) + "-byte nonce" : "") +
                               " takes at most " + std::to_string(most) +
                               " bytes under one nonce; the input has " +
                               (length > most ? std::to_string(length) : "more") +
                               (ccm ? " (a shorter nonce leaves room for more)" : ""));
    }
    case StreamResult::NotWholeBlocks: {
        const std::string block = std::to_string(ctx.BlockSize());
        if (!job.decrypting)
            return problem.Set(kExitBadInput, label + " without padding (--no-pad) encrypts whole " + block +
                                                  "-byte blocks only; the input has " +
                                                  ByteCount(static_cast<int64_t>(length)));
        // Padding adds at least one byte, so a padded ciphertext is never empty; without padding,
        // zero blocks are a valid length.
        return problem.Set(kExitBadInput, label + " ciphertext comes in whole " + block + "-byte blocks" +
                                              (job.settings.padding ? ", one at least" : "") +
                                              "; the input has " + ByteCount(static_cast<int64_t>(length)));
    }
    case StreamResult::CipherFailed:
    case StreamResult::TagMismatch:
        return ExplainCipherFailure(job.cell, job.decrypting, static_cast<int64_t>(length), ctx.KeyBytes(),
                                    ctx.KeyLength(), problem, writer.Released());
    default:
        return problem.Set(kExitFailed, "the crypto library could not run " + label + " (stream result " +
                                            std::to_string(static_cast<int>(result)) + ")");
    }
}

// An update may give nothing, for instance while a block is still incomplete, and the writer is
// then not called.
bool WriteOut(DataWriter& writer, const PieceBuffer& out, size_t written, Problem& problem)
{
    return written == 0 || writer.Write({out.Data(), written}, problem);
}

// The one update of a cell that takes the message whole. The cipher works where the message was
// read, in place, so that its memory is touched once; a key wrap writes more than it reads (and
// OpenSSL's Triple-DES wrap reads its input again after moving it), so it writes into out. A
// ciphertext written over the whole cleartext leaves nothing to wipe.
bool UpdateWhole(Veltra::SymCryptoCtx& ctx, const CipherJob& job, PieceBuffer& message, size_t length,
                 PieceBuffer& out, DataWriter& writer, Problem& problem)
{
    const bool wrap = job.cell.mode == Veltra::ModeId::Wrap || job.cell.mode == Veltra::ModeId::WrapPad;
    if (wrap)
        out.Resize(ctx.StreamRoom(length));
    // Outside key wraps, input and output are the same buffer, so message itself needs the room
    // that StreamRoom asks for.
    PieceBuffer& into = wrap ? out : message;
    assert(into.Size() >= ctx.StreamRoom(length));
    size_t written = 0;
    // A failed update wipes what it wrote.
    const StreamResult result = ctx.StreamUpdate({message.Data(), length}, into.Span(), written);
    if (result != StreamResult::Ok)
        return Explain(result, job, ctx, length, writer, problem);
    into.Use(written);
    // If fewer bytes than length were written, the tail of the buffer would still hold cleartext,
    // so the sizes must be equal.
    if (!wrap && !job.decrypting && written == length)
        message.Disclose();
    return WriteOut(writer, into, written, problem);
}

// An empty tagFromData makes this do nothing. If the reader held back fewer bytes than the tag
// has, as with an input shorter than the tag, the destination is left untouched.
void TakeTagFromData(const CipherJob& job, const DataReader& reader)
{
    const std::span<const uint8_t> held = reader.HeldBack();
    if (!job.tagFromData.empty() && held.size() == job.tagFromData.size())
        std::copy(held.begin(), held.end(), job.tagFromData.begin());
}

} // namespace

bool RunCipher(Veltra::SymCryptoCtx& ctx, CipherJob job, DataReader& reader, DataWriter& writer,
               std::vector<uint8_t>& tag, Problem& problem)
{
    const bool whole = Veltra::TakesWholeMessage(job.cell);
    PieceBuffer message(0);
    size_t length = 0;
    if (whole) {
        if (!reader.ReadAll(message, static_cast<size_t>(Veltra::kWholeMessageLimit), length,
                            CellLabel(job.cell), problem))
            return false;
        // A mode such as CCM puts the length into its first block, so the settings need it before
        // the stream starts.
        job.settings.messageLength = length;
        TakeTagFromData(job, reader);
    }
    // A length the cell refuses is refused before anything is written, where it is known.
    job.settings.knownLength = whole ? std::optional<uint64_t>(length) : reader.KnownSize();
    const StreamResult started =
        job.decrypting ? ctx.StartDecryptStream(job.settings) : ctx.StartEncryptStream(job.settings);
    if (started != StreamResult::Ok)
        return Explain(started, job, ctx, job.settings.knownLength.value_or(0), writer, problem);

    PieceBuffer in(0);
    // Sized for what finishing may write, which is all that out is used for when a whole message
    // is worked on in place.
    PieceBuffer out(ctx.StreamRoom(0));
    size_t written = 0;
    if (whole) {
        if (!UpdateWhole(ctx, job, message, length, out, writer, problem))
            return false;
    } else {
        for (;;) {
            const size_t piece = PieceSize(reader.Count());
            in.Resize(piece);
            // An update can give more than it takes: with 15 bytes kept from before, 17 new ones
            // complete two 16-byte blocks, 32 bytes of output.
            out.Resize(ctx.StreamRoom(piece));
            size_t got = 0;
            // A failed read still says how far it wrote.
            const bool read = reader.Read(in.Span(), got, problem);
            in.Use(got);
            if (!read)
                return false;
            // Zero bytes without an error is the end of the data, the one way out of the loop that
            // goes on to the finish.
            if (got == 0)
                break;
            out.Use(ctx.StreamRoom(got));
            const StreamResult result = ctx.StreamUpdate({in.Data(), got}, out.Span(), written);
            if (result != StreamResult::Ok)
                return Explain(result, job, ctx, reader.Count(), writer, problem);
            // The output goes to the writer before the tag or the last padding has been checked,
            // so the caller may not take it as final until RunCipher returns true.
            if (!WriteOut(writer, out, written, problem))
                return false;
        }
    }
    if (!whole && !job.tagFromData.empty()) {
        TakeTagFromData(job, reader);
        const StreamResult set = ctx.SetTagBeforeFinish(job.tagFromData);
        if (set != StreamResult::Ok)
            return Explain(set, job, ctx, reader.Count(), writer, problem);
    }
    // An AEAD encryption gets a buffer of the tag's length to fill; every other run leaves the
    // caller with an empty tag.
    tag.assign(
        Veltra::IsAeadCell(job.cell) && !job.decrypting ? static_cast<size_t>(job.settings.tagLength) : 0, 0);
    out.Use(ctx.StreamRoom(0));
    const StreamResult finished = ctx.FinishStream(out.Span(), written, tag);
    if (finished != StreamResult::Ok)
        return Explain(finished, job, ctx, whole ? length : reader.Count(), writer, problem);
    return WriteOut(writer, out, written, problem);
}

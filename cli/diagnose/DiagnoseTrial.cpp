/*
 * Decrypts one table entry and grades how convincing the result is. RunTrial cuts the ciphertext
 * out of the reading, may screen its start, decrypts it whole through Decrypt and ranks the
 * outcome with Judge; a trial that fails at any of these stages comes back with Evidence::None.
 * The cleartext kept in some results feeds DemoteTruncations, which compares fits with each other
 * and so needs them collected first.
 */
#include "cli/diagnose/DiagnoseTrial.h"

#include <algorithm>

#include "cli/report/JsonObject.h"
#include "buffer/WipeBytes.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/ciphers/SymCryptoCtx.h"

namespace {

using Veltra::StreamResult;

// A multiple of 8 and 16 byte blocks, so that a screened prefix of a block mode ends on a block
// boundary.
constexpr size_t kScreenedPrefix = 4096;
// Shorter text than this says nothing by itself: a few random bytes are printable often enough.
constexpr size_t kShortestTellingText = 8;

// Printable UTF-8 text: well-formed, with no control characters but tab and line breaks. A cut
// sequence at the end counts when the text was cut there.
bool IsText(const uint8_t* bytes, size_t size, bool cut)
{
    if (size == 0)
        return false;
    // Bytes from 0x80 up pass here; whether they form valid sequences is left to IsUtf8.
    if (std::any_of(bytes, bytes + size,
                    [](uint8_t c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F; }))
        return false;
    std::string text(reinterpret_cast<const char*>(bytes), size);
    if (cut) {
        // Drop an incomplete sequence at the cut.
        size_t start = text.size();
        // For a text ending in 41 E2 82, start steps back over 82, finds the lead byte E2 and the
        // resize leaves 41. A complete last sequence is dropped as well, which only shortens what
        // is checked.
        while (start > 0 && start + 4 > text.size() && (static_cast<uint8_t>(text[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0 && static_cast<uint8_t>(text[start - 1]) >= 0xC0)
            text.resize(start - 1);
    }
    return IsUtf8(text);
}

// Can be moved but not copied, so the cleartext stays in one allocation for the destructor to
// wipe.
struct Decryption {
    bool started = false;
    bool finished = false;
    std::vector<uint8_t> clear;

    Decryption() = default;
    Decryption(Decryption&&) = default;
    Decryption& operator=(Decryption&&) = delete;
    // The whole allocation: the finish's room beyond the cleartext may hold some of it.
    ~Decryption() { WipeBytes(clear.data(), clear.capacity()); }
};

Decryption Decrypt(const Candidate& c, std::span<const uint8_t> in, const DiagnoseBelief& belief, bool finish)
{
    Decryption result;
    Veltra::SymCryptoCtx ctx;
    if (!ctx.SelectCipher(c.cell) || !ctx.SetKey(c.key))
        return result;
    const bool aead = Veltra::IsAeadCell(c.cell);
    Veltra::StreamSettings settings;
    settings.padding = c.padding;
    if (aead) {
        settings.nonce = c.iv;
        settings.tagLength = static_cast<int>(c.tag.size());
        settings.expectedTag = c.tag;
        if (c.withAad)
            settings.aad.push_back(belief.aad);
    } else if (!c.iv.empty()) {
        ctx.SetIv(c.iv);
    }
    settings.messageLength = in.size();
    // A screened prefix is not the whole message, so its length is not given as the known one.
    if (finish)
        settings.knownLength = in.size();
    if (ctx.StartDecryptStream(settings) != StreamResult::Ok)
        return result;
    result.started = true;
    result.clear.resize(ctx.StreamRoom(in.size()) + ctx.StreamRoom(0));
    size_t written = 0;
    if (ctx.StreamUpdate(in, result.clear, written) != StreamResult::Ok)
        return result;
    size_t last = 0;
    // Without finish, finished stays false even when all went well, so the screening caller looks
    // at started instead.
    if (finish &&
        ctx.FinishStream(std::span<uint8_t>(result.clear).subspan(written), last, {}) == StreamResult::Ok)
        result.finished = true;
    // Shrinking keeps the capacity, so the destructor still reaches the bytes past the new end.
    result.clear.resize(written + last);
    return result;
}

void Judge(TrialResult& result, Evidence evidence, std::string why)
{
    result.evidence = evidence;
    result.why = std::move(why);
}

} // namespace

TrialResult RunTrial(const Candidate& c, const InputReading& reading, const DiagnoseBelief& belief)
{
    TrialResult result;
    // Checked before the subtraction below, which would wrap if the end came before the start.
    if (c.ctEnd < c.ctStart || c.ctEnd > reading.bytes.size())
        return result;
    const std::span<const uint8_t> in(reading.bytes.data() + c.ctStart, c.ctEnd - c.ctStart);
    const bool aead = Veltra::IsAeadCell(c.cell);
    const bool whole = Veltra::TakesWholeMessage(c.cell);
    // 8192 bytes are decrypted whole at once, 8193 are screened first. A start that is not text
    // rules out each grade below that rests on printable text.
    if (!aead && !whole && in.size() > 2 * kScreenedPrefix) {
        const Decryption start = Decrypt(c, in.first(kScreenedPrefix), belief, false);
        if (!start.started || !IsText(start.clear.data(), start.clear.size(), true))
            return result;
    }
    const Decryption full = Decrypt(c, in, belief, true);
    if (!full.finished)
        return result;
    const std::vector<uint8_t>& clear = full.clear;
    // An empty needle would match at the start of any cleartext that is not empty.
    const bool found = !belief.known.empty() && std::search(clear.begin(), clear.end(), belief.known.begin(),
                                                            belief.known.end()) != clear.end();
    const bool printable = IsText(clear.data(), clear.size(), false);
    // Known cleartext needs no such length: a result "hello" is Conclusive when "hello" is known,
    // but without it 5 bytes earn no grade.
    const bool text = printable && clear.size() >= kShortestTellingText;
    const std::string knownToo = found ? ", and the known cleartext is in it" : "";
    const Veltra::ModeId mode = c.cell.mode;
    if (aead) {
        Judge(result, Evidence::Conclusive, "the AEAD tag checks" + knownToo);
    } else if (mode == Veltra::ModeId::Wrap || mode == Veltra::ModeId::WrapPad) {
        Judge(result, Evidence::Conclusive, "the key unwrap's integrity check passes");
    } else if (c.keystreamOnly) {
        // Without its tag checked a result is never conclusive.
        if (text)
            Judge(result, Evidence::Likely,
                  "the ciphertext reads as text under the key and nonce, but the tag does not check" +
                      knownToo);
    } else if (found && printable) {
        Judge(result, Evidence::Conclusive,
              "the known cleartext is found, in a result that is text all through");
    } else if ((mode == Veltra::ModeId::Ecb || mode == Veltra::ModeId::Cbc) && c.padding && text) {
        // The same text from CBC with padding off has no padding to back it and falls through to
        // Possible.
        Judge(result, Evidence::Likely, "valid PKCS#7 padding, and the cleartext is printable UTF-8 text");
    } else if (text) {
        Judge(result, Evidence::Possible,
              "the cleartext is printable UTF-8 text (this mode has no padding to check)");
    }
    if (!aead && result.evidence != Evidence::None && mode != Veltra::ModeId::Wrap &&
        mode != Veltra::ModeId::WrapPad)
        result.text = clear;
    return result;
}

void DemoteTruncations(std::vector<TrialResult*>& fits)
{
    // Only a strictly longer text demotes, so equal texts leave each other alone and no fit
    // matches itself. A 32-byte text that ends a 48-byte one becomes Possible, even if known
    // cleartext had made it Conclusive.
    for (TrialResult* part : fits) {
        if (part->text.empty())
            continue;
        for (const TrialResult* whole : fits)
            if (whole->text.size() > part->text.size() &&
                std::equal(part->text.rbegin(), part->text.rend(), whole->text.rbegin())) {
                part->evidence = Evidence::Possible;
                part->why += "; but it is the end of a longer text another fit reads";
                // One longer text is enough; going on could add the note twice.
                break;
            }
    }
}

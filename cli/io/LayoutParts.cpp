/*
 * Handles the parts of a --layout blob that stand outside its ciphertext, for both directions.
 * Decryption takes the leading parts off the reader in the layout's order, then has the reader
 * keep back a tag that ends the blob, so the ciphertext is what remains between them. Encryption
 * settles its IV here, from the option or at random. Both rely on ReadLayout having set the IV
 * length first.
 */
#include "cli/io/LayoutParts.h"

#include "cli/options/Choices.h"
#include "cli/io/TextForms.h"
#include "cli/commands/SaltedFormat.h"
#include "buffer/AutoBuff.h"
#include "crypto/libraries/CryptoLibrary.h"

namespace {

const char* Noun(LayoutPart part)
{
    switch (part) {
    case LayoutPart::SaltPart:
        return "salt";
    case LayoutPart::Iv:
        return "IV";
    case LayoutPart::Tag:
        return "tag";
    case LayoutPart::Ct:
        break;
    }
    return "ciphertext";
}

} // namespace

bool ReadLeadingParts(DataReader& reader, const Layout& layout, int tagLength, LeadingParts& parts,
                      Problem& problem)
{
    size_t offset = 0;
    for (const LayoutPart part : layout.parts) {
        if (part == LayoutPart::Ct)
            break;
        // The ciphertext has already ended the loop, so the last branch, here and for the length,
        // can only be the tag.
        std::vector<uint8_t>& bytes = part == LayoutPart::SaltPart ? parts.salt
                                      : part == LayoutPart::Iv     ? parts.iv
                                                                   : parts.tag;
        const size_t length = part == LayoutPart::SaltPart ? std::tuple_size_v<Salt>
                              : part == LayoutPart::Iv     ? static_cast<size_t>(layout.ivLength)
                                                           : static_cast<size_t>(tagLength);
        bytes.assign(length, 0);
        size_t got = 0;
        if (!reader.ReadExactly(bytes, got, problem))
            return false;
        // A short read is not a reader failure, so it is caught here. With salt,iv,ct, a 12-byte
        // IV and 13 bytes of data, the salt moves offset to 8 and the IV gets 5: the message
        // reports 13 bytes and an IV at byte 8.
        if (got < length)
            return problem.Set(kExitBadInput, "the input ends in its " + std::string(Noun(part)) +
                                                  ": it has " +
                                                  ByteCount(static_cast<int64_t>(offset + got)) +
                                                  ", and --layout " + layout.Text() + " has " +
                                                  SizedNoun(static_cast<int64_t>(length), Noun(part)) +
                                                  " at byte " + std::to_string(offset));
        offset += length;
    }
    // Must be set before any ciphertext is read, or the tag's bytes would pass as ciphertext.
    if (layout.AfterCt(LayoutPart::Tag))
        reader.HoldBack(static_cast<size_t>(tagLength),
                        "--layout " + layout.Text() + " ends with " + SizedNoun(tagLength, "tag"));
    return true;
}

bool ChooseLayoutIv(CommandContext& context, const Layout& layout, std::vector<uint8_t>& iv, Problem& problem)
{
    const auto length = static_cast<size_t>(layout.ivLength);
    if (!context.options.iv) {
        iv.assign(length, 0);
        // On failure iv is left at its full length, so callers must go by the result, not by its
        // size.
        if (!Veltra::RandomBytes(iv.data(), layout.ivLength))
            return problem.Set(kExitFailed, "the random generator gave no IV");
        return true;
    }
    AutoBuff bytes;
    if (!context.input.ReadOption("--iv", *context.options.iv, bytes, problem) ||
        !DecodeHex(bytes, "--iv", problem))
        return false;
    // Compared after decoding, so 24 hex digits count as 12 bytes.
    if (static_cast<size_t>(bytes.Length()) != length)
        return problem.Set(kExitBadInput, "--iv has " + ByteCount(bytes.Length()) + "; --layout " +
                                              layout.Text() + " holds " + SizedNoun(layout.ivLength, "IV") +
                                              " (--iv-len sets another length the cell takes)");
    iv.assign(bytes.Bytes().begin(), bytes.Bytes().end());
    return true;
}

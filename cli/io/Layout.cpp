/*
 * Turns --layout, a preset name or a list of parts, into the order of the parts in the data and
 * the length of the IV among them. ReadLayout leads: it looks for a preset, parses the parts,
 * takes the IV length from the preset or the cell, lets --iv-len override it, and last checks the
 * parts against the cell, the direction and the other options. The order matters, as the later
 * checks count on a list that holds ct and names no part twice. Each refusal is a usage error.
 */
#include "cli/io/Layout.h"

#include <algorithm>
#include <cctype>

#include "cli/options/Choices.h"
#include "cli/io/TextForms.h"
#include "crypto/catalogue/CatalogueInfo.h"

namespace {

// A preset: the layout a library writes. ivLengths: the nonce its defaults draw for a mode, where
// that is not the cell's own IV length.
struct Preset {
    // A length of 0 below means that the preset has none of its own for that mode, and the cell's
    // length holds.
    const char* name;
    const char* parts;
    int gcmIv = 0;
    int ccmIv = 0;
    int ocbIv = 0;
};

const Preset kPresets[] = {
    {"go", "iv,ct,tag"},    {"java", "ct,tag"},   {"webcrypto", "ct,tag"},
    {"python", "ct,tag"},   {"sodium", "ct,tag"}, {"pycryptodome", "iv,tag,ct", 16, 11, 15},
    {"openssl", "salt,ct"},
};

// The result points into the static table, so it stays valid; null means that the text has to be
// read as a list of parts.
const Preset* FindPreset(const std::string& name)
{
    for (const Preset& preset : kPresets)
        if (SameName(name, preset.name))
            return &preset;
    return nullptr;
}

std::string PresetNames()
{
    std::string names;
    for (const Preset& preset : kPresets)
        names += std::string(names.empty() ? "" : ", ") + preset.name;
    return names;
}

const char* PartName(LayoutPart part)
{
    switch (part) {
    case LayoutPart::SaltPart:
        return "salt";
    case LayoutPart::Iv:
        return "iv";
    case LayoutPart::Ct:
        return "ct";
    case LayoutPart::Tag:
        return "tag";
    }
    return "";
}

std::string Trimmed(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    // The cast matters: isspace is undefined for a negative char, which a byte above 127 may be.
    // Text of nothing but blanks comes out empty.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])) != 0)
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])) != 0)
        --last;
    return text.substr(first, last - first);
}

// Appends to parts without clearing it, so the caller passes it empty; a part left from before
// would be reported as named twice.
bool ParseParts(const std::string& list, std::vector<LayoutPart>& parts, Problem& problem)
{
    const LayoutPart all[] = {LayoutPart::SaltPart, LayoutPart::Iv, LayoutPart::Ct, LayoutPart::Tag};
    size_t from = 0;
    for (;;) {
        const size_t comma = list.find(',', from);
        // With no comma left, npos is passed on as the length and takes the rest. "iv, ct" gives
        // "iv" from 0, then from 3 " ct", trimmed to "ct". After a trailing comma from equals the
        // list's size, which substr accepts, giving an empty name.
        const std::string name =
            Trimmed(list.substr(from, comma == std::string::npos ? comma : comma - from));
        const LayoutPart* found = std::find_if(
            std::begin(all), std::end(all), [&](LayoutPart part) { return SameName(name, PartName(part)); });
        // An unknown preset name ends up here as well, as a list of one part, which is why the
        // message offers both parts and presets.
        if (found == std::end(all))
            return problem.Set(kExitUsage, "--layout " + Excerpt(list) + ": \"" + Excerpt(name) +
                                               "\" is neither a part (salt, iv, ct, tag) nor a preset (" +
                                               PresetNames() + ")");
        if (std::find(parts.begin(), parts.end(), *found) != parts.end())
            return problem.Set(kExitUsage,
                               "--layout " + Excerpt(list) + " names " + PartName(*found) + " twice");
        parts.push_back(*found);
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    // AfterCt measures positions against ct, so a list without it must not get past this point.
    if (std::find(parts.begin(), parts.end(), LayoutPart::Ct) == parts.end())
        return problem.Set(kExitUsage,
                           "--layout " + Excerpt(list) + " has no ct: the ciphertext is a part too");
    return true;
}

// The IV length a preset implies for the cell, or the cell's own.
int PresetIvLength(const Preset* preset, Veltra::Cell cell)
{
    const int own = Veltra::CellIvLength(cell);
    if (preset == nullptr)
        return own;
    // Only these three modes have preset lengths: pycryptodome gives 16 for GCM, 11 for CCM and 15
    // for OCB, and the cell's own length for any other mode.
    switch (cell.mode) {
    case Veltra::ModeId::Gcm:
        return preset->gcmIv != 0 ? preset->gcmIv : own;
    case Veltra::ModeId::Ccm:
        return preset->ccmIv != 0 ? preset->ccmIv : own;
    case Veltra::ModeId::Ocb:
        return preset->ocbIv != 0 ? preset->ocbIv : own;
    default:
        return own;
    }
}

bool ReadIvLength(const Options& options, const Layout& layout, Veltra::Cell cell, int& length,
                  Problem& problem)
{
    // length already holds the preset's or the cell's value, and stays so without --iv-len.
    if (!options.ivLen)
        return true;
    if (!layout.Has(LayoutPart::Iv))
        return problem.Set(kExitUsage, "--iv-len goes with a --layout that holds the iv");
    uint32_t value = 0;
    if (!ParseCount("iv-len", *options.ivLen, value, problem))
        return false;
    const bool aead = Veltra::IsAeadCell(cell);
    // Outside AEAD the range is a single length, so --iv-len can only repeat the cell's own.
    const Veltra::LengthRange range =
        aead ? Veltra::NonceLengths(cell)
             : Veltra::LengthRange{Veltra::CellIvLength(cell), Veltra::CellIvLength(cell)};
    // The upper bound is compared unsigned first, so that a value such as 4294967295 is refused
    // before the cast to int could make it negative.
    if (value > static_cast<uint32_t>(range.most) || !range.Holds(static_cast<int>(value)))
        return problem.Set(
            kExitUsage, "--iv-len " + Excerpt(*options.ivLen) + ": " + CellLabel(cell) + " takes " +
                            (range.least == range.most ? SizedNoun(range.least, aead ? "nonce" : "IV")
                                                       : "a nonce of " + std::to_string(range.least) +
                                                             " to " + std::to_string(range.most) + " bytes"));
    length = static_cast<int>(value);
    return true;
}

bool CheckParts(const Options& options, Veltra::Cell cell, bool decrypting, const Layout& layout,
                Problem& problem)
{
    const std::string what = "--layout " + layout.Text();
    const bool salted = AsksForSalted(options);
    // Refuses a mismatch either way: --salted with "iv,ct" lacks the salt, and "salt,ct" without
    // --salted has one that nothing would use.
    if (layout.Has(LayoutPart::SaltPart) != salted)
        return problem.Set(kExitUsage, salted ? what + " has no salt: --salted reads and writes one"
                                              : what + ": a salt goes with --salted, which derives the key "
                                                       "and IV from --pass and the salt");
    if (salted && layout.Has(LayoutPart::Iv))
        return problem.Set(kExitUsage, what + ": --salted derives the IV with the key; leave iv out");
    if (layout.Has(LayoutPart::Tag) && !Veltra::IsAeadCell(cell))
        return problem.Set(kExitUsage, what + ": " + CellLabel(cell) + " is not an AEAD mode; it has no tag");
    if (layout.Has(LayoutPart::Iv) && !Veltra::CellTakesIv(cell))
        return problem.Set(kExitUsage, what + ": " + CellLabel(cell) + " takes no IV");
    // The tag is left out of this check: it may stand on either side of ct, as in "iv,tag,ct".
    if (layout.AfterCt(LayoutPart::Iv) || layout.AfterCt(LayoutPart::SaltPart))
        return problem.Set(kExitUsage, what + ": the salt and IV must come before ct, as the key and IV "
                                              "are needed before the ciphertext is read");
    // Only decryption conflicts here, since the IV would then have two sources. When encrypting,
    // --iv may be given together with an iv part.
    if (decrypting && layout.Has(LayoutPart::Iv) && options.iv)
        return problem.Set(kExitUsage, what + " reads the IV from the input; leave out --iv");
    if (decrypting && layout.Has(LayoutPart::Tag) && options.tag)
        return problem.Set(kExitUsage, what + " reads the tag from the input; leave out --tag");
    // --tag supplies a tag and --tag-out takes one, so each is refused only in the direction where
    // the layout already does that work.
    if (!decrypting && layout.Has(LayoutPart::Tag) && options.tagOut)
        return problem.Set(kExitUsage, what + " writes the tag into the output; leave out --tag-out");
    return true;
}

} // namespace

bool Layout::Has(LayoutPart part) const
{
    return std::find(parts.begin(), parts.end(), part) != parts.end();
}

bool Layout::AfterCt(LayoutPart part) const
{
    const auto at = std::find(parts.begin(), parts.end(), part);
    // An absent part is not after ct. In "iv,ct,tag" ct is at 1, so tag at 2 gives true and iv at
    // 0 gives false.
    return at != parts.end() && at > std::find(parts.begin(), parts.end(), LayoutPart::Ct);
}

std::string Layout::Text() const
{
    // Rebuilt from the parsed parts, so a message about the preset "go" shows "iv,ct,tag".
    std::string text;
    for (const LayoutPart part : parts)
        text += std::string(text.empty() ? "" : ",") + PartName(part);
    return text;
}

bool AsksForSalted(const Options& options)
{
    // The openssl preset implies --salted, which lets its "salt,ct" pass the salt check in
    // CheckParts without that option.
    return options.salted || (options.layout && SameName(*options.layout, "openssl"));
}

bool ReadLayout(const Options& options, Veltra::Cell cell, bool decrypting, Layout& layout, Problem& problem)
{
    // Without --layout the caller's layout is left as it was, and --iv-len is refused because no
    // iv part could use it.
    if (!options.layout) {
        if (options.ivLen)
            return problem.Set(kExitUsage, "--iv-len goes with a --layout that holds the iv");
        return true;
    }
    const Preset* preset = FindPreset(*options.layout);
    // Of the presets only openssl may go with a mode that is not AEAD. The test comes before
    // parsing so that the message can name the preset rather than its parts.
    if (preset != nullptr && std::string(preset->name) != "openssl" && !Veltra::IsAeadCell(cell))
        return problem.Set(kExitUsage, "--layout " + std::string(preset->name) + " is an AEAD layout; " +
                                           CellLabel(cell) +
                                           " is not an AEAD mode (a list such as iv,ct "
                                           "names the parts)");
    if (!ParseParts(preset != nullptr ? preset->parts : *options.layout, layout.parts, problem))
        return false;
    // --salted alone keeps its "Salted__" mark; a list with a salt is the salt alone.
    layout.saltedMark = preset != nullptr && std::string(preset->name) == "openssl";
    layout.ivLength = PresetIvLength(preset, cell);
    // The length is read before the parts are checked, so layout may already be filled in when
    // this returns false; use it only on success.
    return ReadIvLength(options, layout, cell, layout.ivLength, problem) &&
           CheckParts(options, cell, decrypting, layout, problem);
}

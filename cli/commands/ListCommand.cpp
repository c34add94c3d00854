/*
 * Prints the catalogue of ciphers, MACs and digests, as text tables or as one JSON object. The
 * cipher rows of both come from the same two steps: ListedCells picks the cells on offer and
 * FactsOf gathers the lengths of each. Digest rows are read from the Veltra tables too, but the
 * MAC rows are written out by hand in PrintText and again in PrintJson, so a new MAC must be added
 * in both. RunList picks the printer by the reporter's mode and has no failure path.
 */
#include "cli/commands/ListCommand.h"

#include <cstdio>
#include <iterator>
#include <tuple>
#include <vector>

#include "cli/report/JsonObject.h"
#include "crypto/mac/Authentication.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"

namespace {

// One cipher row, with its lengths in bytes, as both printers use it.
struct CellFacts {
    std::string name;
    int key;
    int iv; // 0 when the mode takes none
    int block;
    // 0 when the cell is not AEAD. PrintText shows that as a dash, and PrintJson derives its aead
    // flag from it.
    int tag;
    // Points to a string literal, so there is nothing to free.
    const char* kind;
};

CellFacts FactsOf(Veltra::Cell cell)
{
    const bool aead = Veltra::IsAeadCell(cell);
    const bool wrap = Veltra::IsWrapCell(cell);
    // The values go in by position, and four of the fields are ints side by side: a swap would
    // compile and print wrong lengths. The kind tests AEAD first, so a cell that was both would be
    // shown as AEAD.
    return {Veltra::CellLibraryName(cell),
            Veltra::CellKeyLength(cell),
            Veltra::CellTakesIv(cell) ? Veltra::CellIvLength(cell) : 0,
            Veltra::CellBlockSize(cell),
            aead ? Veltra::kAeadTagLength : 0,
            aead ? "AEAD" : (wrap ? "wrap" : "-")};
}

// The cells the window offers, then those of the command line alone (CommandLineCells).
std::vector<Veltra::Cell> ListedCells(bool window)
{
    std::vector<Veltra::Cell> cells;
    // CommandLineCells lists its pairs one by one, yet each still has to pass IsOffered, so a cell
    // in that table can be missing from the output.
    if (!window) {
        for (const Veltra::Cell cell : Veltra::CommandLineCells)
            if (Veltra::IsOffered(cell))
                cells.push_back(cell);
        return cells;
    }
    // Tries each cipher with each mode and keeps the pairs on offer. With ciphers in the outer
    // loop, the rows of one cipher stay together.
    for (const Veltra::CipherId c : Veltra::AllCiphers)
        for (const Veltra::ModeId m : Veltra::AllModes)
            if (Veltra::IsOffered({c, m}))
                cells.push_back({c, m});
    return cells;
}

void PrintCells(TextSink& out, const char* heading, const std::vector<Veltra::Cell>& cells)
{
    // A row whose fields keep to their widths takes 85 characters with a four-letter kind. The
    // widths are minimums, so a longer name shifts the rest of its row, and snprintf would cut a
    // line at 159 characters, line break included.
    char line[160];
    out << heading;
    // The widths here must match those of the row format below, or the headings no longer stand
    // over their columns.
    std::snprintf(line, sizeof line, "  %-18s %-9s %-26s %4s %4s %5s %4s  %s\n", "cipher", "mode",
                  "library name", "key", "iv", "block", "tag", "kind");
    out << line;
    for (const Veltra::Cell cell : cells) {
        const CellFacts facts = FactsOf(cell);
        // Turned into text so that 0 can appear as a dash, which is why this column is %4s where
        // the key's is %4d.
        const std::string iv = facts.iv > 0 ? std::to_string(facts.iv) : "-";
        const std::string tag = facts.tag > 0 ? std::to_string(facts.tag) : "-";
        std::snprintf(line, sizeof line, "  %-18s %-9s %-26s %4d %4s %5d %4s  %s\n",
                      Veltra::DisplayName(cell.cipher), Veltra::DisplayName(cell.mode), facts.name.c_str(),
                      facts.key, iv.c_str(), facts.block, tag.c_str(), facts.kind);
        out << line;
    }
}

void PrintText(TextSink& out)
{
    char line[160];
    PrintCells(out, "Ciphers (key, IV, block and tag lengths in bytes; IV - for none):\n", ListedCells(true));
    PrintCells(out,
               "\nCiphers beyond the window, varnel-cli only (AES-SIV: no IV, a key twice the AES key):\n",
               ListedCells(false));
    // Fixed text, not read from the tables. The number in brackets is the length used when
    // --length is not given.
    out << "\nMACs (mac and verify):\n";
    out << "  SipHash            key 16 bytes, value 16 bytes (or 8), rounds 2-4 (or any C-D)\n";
    out << "  Poly1305           key 32 bytes, value 16 bytes\n";
    out << "  HMAC-<digest>      with any digest below and a key of any length\n";
    out << "  CMAC               --cipher of 8- or 16-byte blocks and its key, value a block\n";
    out << "  GMAC               --cipher with GCM and its key, --iv; value 16 bytes\n";
    out << "  KMAC128            key 4 to 512 bytes, --custom, value any length (32)\n";
    out << "  KMAC256            key 4 to 512 bytes, --custom, value any length (64)\n";
    out << "  BLAKE2b-MAC        key 1 to 64 bytes, value 1 to 64 bytes (64)\n";
    out << "  BLAKE2s-MAC        key 1 to 32 bytes, value 1 to 32 bytes (32)\n";
    out << "\nDigests (derive: from Blake2-S on; mac without a key gives the digest):\n";
    for (const Veltra::DigestId d : Veltra::AllDigests) {
        // Compares enum values, so the order in which DigestId is declared decides which digests
        // are listed.
        if (d < Veltra::kFirstAuthDigest)
            continue;
        std::snprintf(line, sizeof line, "  %-18s %-11s %3d bytes\n", Veltra::DisplayName(d),
                      Veltra::LibraryName(d), Veltra::DigestSize(d));
        out << line;
    }
    for (const Veltra::DigestId d : Veltra::MoreDigests) {
        // MoreDigests holds keyed MACs as well as digests, and those already stand in the MAC list
        // above.
        if (Veltra::AuthNeedsKey(d))
            continue;
        // Nonzero for a digest whose output length can be chosen. SHAKE128 is shown with 32 bytes
        // and the remark about --length; a digest with 0 here shows its DigestSize and no remark.
        const int usual = Veltra::AuthOutputLengths(d).usual;
        std::snprintf(line, sizeof line, "  %-18s %-11s %3d bytes%s\n", Veltra::DisplayName(d),
                      Veltra::LibraryName(d), usual != 0 ? usual : Veltra::DigestSize(d),
                      usual != 0 ? ", any with --length (not for HMAC)" : "");
        out << line;
    }
}

void PrintJson(TextSink& out)
{
    std::string ciphers;
    // The window's cells come first, then those of the command line alone. The loop variable
    // doubles as the window flag of each object.
    for (const bool window : {true, false}) {
        for (const Veltra::Cell cell : ListedCells(window)) {
            const CellFacts facts = FactsOf(cell);
            // Puts a comma before each object but the first; the other two arrays are joined in
            // the same way.
            ciphers += ciphers.empty() ? "" : ",";
            ciphers += JsonObject()
                           .Add("cipher", Veltra::DisplayName(cell.cipher))
                           .Add("mode", Veltra::DisplayName(cell.mode))
                           .Add("name", facts.name)
                           .Add("key", int64_t{facts.key})
                           .Add("iv", int64_t{facts.iv})
                           .Add("block", int64_t{facts.block})
                           .Add("tag", int64_t{facts.tag})
                           .Add("aead", facts.tag > 0)
                           .Add("wrap", Veltra::IsWrapCell(cell))
                           .Add("window", window)
                           .Text();
        }
    }
    std::string digests;
    // Both tables are put into one list so that a single loop, with one filter for the keyed MACs,
    // covers them.
    std::vector<Veltra::DigestId> listed(std::begin(Veltra::AllDigests), std::end(Veltra::AllDigests));
    listed.insert(listed.end(), std::begin(Veltra::MoreDigests), std::end(Veltra::MoreDigests));
    for (const Veltra::DigestId d : listed) {
        if (Veltra::AuthNeedsKey(d))
            continue;
        // SHAKE's size is the one it gives without --length.
        const int usual = Veltra::AuthOutputLengths(d).usual;
        digests += digests.empty() ? "" : ",";
        digests += JsonObject()
                       .Add("name", Veltra::DisplayName(d))
                       .Add("library", Veltra::LibraryName(d))
                       .Add("size", int64_t{usual != 0 ? usual : Veltra::DigestSize(d)})
                       .Text();
    }
    std::string macs;
    // Only the first row names std::tuple: it fixes the element type, and the bare braces after it
    // are converted to that. The numbers are key and output size in bytes, with 0 where there is
    // no single length to give.
    for (const auto& [name, key, size] : {std::tuple{"SipHash", 16, 16},
                                          {"Poly1305", 32, 16},
                                          {"HMAC", 0, 0},
                                          {"CMAC", 0, 0},
                                          {"GMAC", 0, 16},
                                          {"KMAC128", 0, 32},
                                          {"KMAC256", 0, 64},
                                          {"BLAKE2b-MAC", 0, 64},
                                          {"BLAKE2s-MAC", 0, 32}}) {
        macs += macs.empty() ? "" : ",";
        macs += JsonObject().Add("name", name).Add("key", int64_t{key}).Add("size", int64_t{size}).Text();
    }
    // The three arrays are JSON text already, so they go in through AddJson and not through Add,
    // which the names and numbers use.
    out << JsonObject()
               .AddJson("ciphers", "[" + ciphers + "]")
               .AddJson("macs", "[" + macs + "]")
               .AddJson("digests", "[" + digests + "]")
               .Text()
        << '\n';
}

int RunList(CommandContext& context)
{
    if (context.reporter.Json())
        PrintJson(context.reporter.Out());
    else
        PrintText(context.reporter.Out());
    return kExitOk;
}

} // namespace

// The fields go by position: name, summary, options, help text, function. The option list is empty
// although the help shows --json and --help, which the option lists of mac and verify leave out as
// well.
const Command kListCommand = {
    "list",
    "show the catalogue: ciphers with their modes and lengths, MACs, digests",
    {},
    R"(Usage: varnel-cli list [--json]

Shows every cipher and mode of the catalogue with its library name, key, IV, block and tag
lengths in bytes and whether it is AEAD or key wrap; then the AEAD ciphers varnel-cli offers
beyond the window (AES-GCM-SIV, AES-SIV, XChaCha20-Poly1305, XAES-256-GCM) and RC4; then the
MACs and digests.

  --json            print one JSON object: ciphers (each with "window": whether the window
                    offers it too), macs, digests (an HMAC's key is any length and its size
                    that of its digest, both given as 0; a key of a range or of the cipher's
                    length is given as 0, and a size of a range as the one given when no length
                    is asked for)
  --help            show this text
)",
    RunList,
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/commands/CommandContext.h"
#include "cli/io/Console.h"
#include "cli/io/PieceBuffer.h"
#include "cli/io/TextForms.h"
#include "buffer/TextDecoder.h"

// The data a command works on, read in pieces of any size: --data TEXT, --in FILE or standard
// input (also --in -), in the form --in-form names, decoded as it comes. Memory stays the size of
// the pieces whatever the size of the data; what passed through is wiped.
class DataReader
{
public:
    DataReader() = default;
    ~DataReader();

    DataReader(const DataReader&) = delete;
    DataReader& operator=(const DataReader&) = delete;

    bool Open(CommandContext& context, TextForm form, Problem& problem);
    // Reads the first bytes of the text, before any decoding, into start (up to its size; fewer
    // when the text is shorter). Read gives them out again. For telling forms apart.
    bool Peek(std::span<uint8_t> start, size_t& got, Problem& problem);
    // Changes the form the text is decoded from; before the first Read.
    void SetForm(TextForm form);
    // Fills the start of buffer (more than 3 bytes) with decoded data; got is 0 only at the end,
    // where the text is checked to be complete.
    bool Read(std::span<uint8_t> buffer, size_t& got, Problem& problem);
    // Fills out whole unless the data ends first (got says how far); what was decoded beyond it
    // is given out by the next Read. For a header before the data, which Count leaves out.
    bool ReadExactly(std::span<uint8_t> out, size_t& got, Problem& problem);
    // Reads what is left whole into the start of all, which it makes limit + kFirstPiece bytes
    // long, and says in length how much that was; refused when longer than limit bytes, why says
    // what needs it whole. Marks what it read used, for all to wipe.
    bool ReadAll(PieceBuffer& all, size_t limit, size_t& length, const std::string& why, Problem& problem);
    // From now on the last bytes of the data are not given out: they are a part that follows it
    // (a tag after the ciphertext). At the end, Read refuses data shorter than that, with what
    // ("--layout ct,tag ends with a 16-byte tag"); HeldBack then gives them.
    void HoldBack(size_t bytes, std::string what);
    std::span<const uint8_t> HeldBack() const { return tail; }
    // Bytes of data given out so far.
    uint64_t Count() const { return count; }
    // Before the first read: the bytes of data to come, when that is known without reading them
    // (--data, or a regular file, read as it is: text or raw form); nothing otherwise.
    std::optional<uint64_t> KnownSize() const;

private:
    bool ReadDecoded(std::span<uint8_t> buffer, size_t& got, Problem& problem);
    bool ReadRaw(uint8_t* into, size_t size, size_t& got, Problem& problem);
    bool Refuse(Problem& problem) const;

    std::string what = "the input";
    const std::string* text = nullptr; // --data
    size_t textAt = 0;
    ByteSource* source = nullptr;       // --in FILE or standard input
    std::optional<TextDecoder> decoder; // hex or Base64
    std::string formName;               // in messages
    std::vector<uint8_t> peeked;        // text Peek read, still to be read
    PieceBuffer raw{0};                 // text read before decoding
    std::vector<uint8_t> ahead;         // decoded beyond what ReadExactly was asked for
    uint64_t count = 0;
    size_t holdBack = 0;       // see HoldBack
    std::string heldName;      // what is held back, in messages
    std::vector<uint8_t> tail; // the last bytes read, held back
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/commands/CommandContext.h"
#include "cli/io/Console.h"
#include "cli/io/OutputFile.h"
#include "cli/io/PieceBuffer.h"
#include "cli/Problem.h"
#include "cli/io/TextForms.h"
#include "buffer/TextEncoder.h"

// Where a command's result goes, in the form asked for: to --out (see OutputFile for the forms a
// path takes) or to standard output, encoded as it comes (upper-case hex or Base64 on one line,
// Base64 in lines of a given width, or the bytes). A textual form ends with a line break. The
// result goes out as it is made, unless:
// - Hold: it may not be seen before a check (an AEAD cleartext before its tag). In a file it stays
//   unnamed until Commit; where there is no file to hide it in (standard output, a device), it is
//   kept in memory, at most kMostHeld bytes, and more is refused.
// - HoldWhileItFits: as Hold, but a result longer than kMostHeld goes out from there on as it is
//   made (a padded decryption, whose padding is checked at the end; Released says how much went).
// - Collect: the result is wanted as text (for a JSON object), kept in memory as for Hold.
// What was kept is wiped when it goes. Standard output is never written over an input (see
// InputSource::CheckOutput).
class DataWriter
{
public:
    enum class Mode { Stream, Hold, HoldWhileItFits, Collect };
    // 16 MiB.
    static constexpr size_t kMostHeld = size_t{1} << 24;

    DataWriter();
    ~DataWriter();

    DataWriter(const DataWriter&) = delete;
    DataWriter& operator=(const DataWriter&) = delete;

    // path null: standard output. lineWidth 0: one line. tooLong is the problem's text when Hold
    // would have to keep more than kMostHeld bytes in memory.
    bool Open(CommandContext& context, const std::string* path, TextForm form, size_t lineWidth, Mode mode,
              std::string tooLong, Problem& problem);
    bool Write(std::span<const uint8_t> bytes, Problem& problem);
    // Ends the form (Base64's last group, the line break) and writes out what was held; a file
    // stays unnamed.
    bool Finish(Problem& problem);
    // Once the command has printed all it prints: fails unless standard output took all of it, and
    // then gives a file its name. A result is never named beside a run that failed.
    bool Commit(Problem& problem);
    // Drops the result: a file keeps what it held, memory is wiped.
    void Abandon();
    // The encoded result, for Collect.
    std::string Collected() const { return std::string(kept.begin(), kept.end()); }
    // Bytes written where they cannot be taken back (standard output, a device).
    uint64_t Released() const { return released; }
    // Whether the result goes into standard output's stream.
    bool ToStandardOutput() const { return !toFile && !collecting; }
    // Whether the result goes to a file that would take the same name as other.
    bool SameFile(const OutputFile& other) const { return toFile && file.SameFile(other); }

private:
    bool CheckStandardOutput(CommandContext& context, const std::string& target, Problem& problem);
    bool Encode(std::span<const uint8_t> bytes, Problem& problem);
    bool Emit(const uint8_t* text, size_t size, Problem& problem);
    bool Flush(Problem& problem);
    bool SendKept(Problem& problem);
    bool Send(const uint8_t* bytes, size_t size, Problem& problem);
    bool EmitLines(const uint8_t* text, size_t size, Problem& problem);

    TextSink* out = nullptr;
    Reporter* reporter = nullptr;
    std::string path;
    OutputFile file;
    bool toFile = false;
    bool inMemory = false;
    bool collecting = false;
    bool spillable = false; // HoldWhileItFits
    TextForm form = TextForm::Raw;
    size_t lineWidth = 0;
    size_t column = 0;
    std::string tooLong;
    uint64_t dataBytes = 0;
    uint64_t released = 0;
    std::optional<TextEncoder> encoder; // hex or Base64
    PieceBuffer text{0};                // encoded piece
    PieceBuffer pending;                // waiting for the stream or the file
    size_t pendingSize = 0;
    std::vector<uint8_t> kept; // held or collected
};

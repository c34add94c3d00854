#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Console.h"
#include "OutputFile.h"
#include "Problem.h"
#include "TextForms.h"

// Where a command's result goes, in the form asked for: to --out FILE or to standard output,
// encoded as it comes (upper-case hex or Base64 on one line, Base64 in lines of a given width, or
// the bytes). A textual form ends with a line break. The result goes out as it is made, unless:
// - Hold: it may not be seen before a check (an AEAD cleartext before its tag). In a file it stays
//   unnamed until Commit; where there is no file to hide it in (standard output, a device), it is
//   kept in memory, at most kMostHeld bytes, and written at Commit.
// - Collect: the result is wanted as text (for a JSON object), kept in memory as for Hold.
// What was kept is wiped when it goes.
class DataWriter
{
public:
    enum class Mode { Stream, Hold, Collect };
    // 16 MiB.
    static constexpr size_t kMostHeld = size_t{1} << 24;

    DataWriter() = default;
    ~DataWriter();

    DataWriter(const DataWriter&) = delete;
    DataWriter& operator=(const DataWriter&) = delete;

    // path null: standard output. lineWidth 0: one line. tooLong is the problem's text when more
    // than kMostHeld bytes would have to be kept in memory.
    bool Open(const std::string* path, TextSink& out, TextForm form, size_t lineWidth, Mode mode,
              std::string tooLong, Problem& problem);
    bool Write(std::span<const uint8_t> bytes, Problem& problem);
    // Ends the form (Base64's last group, the line break) and lets the result out.
    bool Commit(Problem& problem);
    // Drops the result: a file keeps what it held, memory is wiped.
    void Abandon();
    // The encoded result, for Collect.
    std::string Collected() const { return std::string(kept.begin(), kept.end()); }

private:
    bool Encode(std::span<const uint8_t> bytes, Problem& problem);
    bool Emit(const uint8_t* text, size_t size, Problem& problem);
    bool Flush(Problem& problem);
    bool Send(const uint8_t* bytes, size_t size, Problem& problem);
    bool EmitLines(const uint8_t* text, size_t size, Problem& problem);

    TextSink* out = nullptr;
    OutputFile file;
    bool toFile = false;
    bool inMemory = false;
    bool collecting = false;
    TextForm form = TextForm::Raw;
    size_t lineWidth = 0;
    size_t column = 0;
    std::string tooLong;
    uint64_t dataBytes = 0;
    uint8_t carry[2] = {}; // Base64 bytes waiting for their group
    size_t carried = 0;
    std::vector<uint8_t> text;    // encoded piece
    std::vector<uint8_t> pending; // waiting for the stream or the file
    std::vector<uint8_t> kept;    // held or collected
};

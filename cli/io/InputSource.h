#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cli/io/Console.h"
#include "cli/io/FileIdentity.h"
#include "cli/Problem.h"

class AutoBuff;

// Reads what commands take in: data from standard input or a file, and option values that may be
// secrets, given as "file:PATH", "env:NAME", "-" (standard input) or literally. Everything lands in
// an AutoBuff (wiped when released) and is refused, never truncated, when it exceeds the buffer.
// It knows every file it read, so that no output is written over one of them.
class InputSource
{
public:
    // The most bytes a buffer holds with its terminating zero.
    static constexpr int kMaxInput = 65534;

    // What a source is read for: an option's value may be a secret, which an output never
    // replaces (see CheckOutput).
    enum class Use { Data, Secret };

    explicit InputSource(ByteSource& stdinSource) : in(stdinSource) {}
    ~InputSource();

    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;

    // what names the input in messages ("--key"). A value read from a file, an environment
    // variable or standard input loses one trailing line break.
    bool ReadOption(const std::string& what, const std::string& value, AutoBuff& out, Problem& problem);
    // The whole of standard input, or of the file at path, as it is.
    bool ReadStdin(const std::string& what, AutoBuff& out, Problem& problem);
    bool ReadFile(const std::string& what, const std::string& path, AutoBuff& out, Problem& problem);
    bool ReadText(const std::string& what, const char* text, size_t size, AutoBuff& out, Problem& problem);
    // Standard input for what to read as it likes; null (with the problem) when another input
    // has taken it.
    ByteSource* TakeStdin(const std::string& what, Use use, Problem& problem);
    // The file at path for what to read as it likes, open as long as this object; null with the
    // problem when it cannot be read. A path that is standard input, by its name (/dev/stdin) or
    // by being the same file, is standard input, which has one reader.
    ByteSource* OpenFile(const std::string& what, const std::string& path, Use use, Problem& problem);

    // Refuses, with the problem, an output (target names it: "--out x", "standard output") that is
    // a file read as input: writing it would destroy what is still to be read. A regular file that
    // the output replaces whole only once it is complete (replacedWhole) leaves the input as it
    // was read, so data may be written over its own file that way; a secret's file may not, as the
    // secret would be lost with it.
    bool CheckOutput(const std::string& target, const FileIdentity& identity, bool replacedWhole,
                     Problem& problem) const;

private:
    // A file read: for the check of outputs.
    struct InputFile {
        FileIdentity identity;
        std::string what;
        bool secret;
    };
    // A file opened for a reader, closed when this object goes.
    struct OpenedFile {
        int fd;
        FdSource source;
        ~OpenedFile();
    };

    bool ReadSource(const std::string& what, ByteSource& source, AutoBuff& out, Problem& problem);
    void Remember(const FileIdentity& identity, const std::string& what, Use use);

    ByteSource& in;
    std::string stdinTakenBy;
    std::vector<std::unique_ptr<OpenedFile>> opened;
    std::vector<InputFile> files;
};

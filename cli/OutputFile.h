#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "Problem.h"

// The file a command writes its result to, readable by its owner only: the bytes may be a decrypted
// secret. A regular file, or a new one, is written unnamed (or, where the file system cannot, under
// a temporary name) beside the path and takes the path only at Commit, replacing what was there;
// a run that fails, or is killed, leaves no partial file, and a path that is a link is written
// through, the file it names replaced. A device, pipe or descriptor (a path in /dev or /proc, or
// anything but a regular file) is written directly: such output cannot be held back.
class OutputFile
{
public:
    OutputFile() = default;
    // Abandons the file unless it was committed.
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Open(const std::string& path, Problem& problem);
    bool Write(std::span<const uint8_t> bytes, Problem& problem);
    bool Commit(Problem& problem);
    // Drops what was written: the temporary file goes, the path keeps what it held.
    void Abandon();
    bool Direct() const { return direct; }

private:
    bool Fail(int error, Problem& problem);
    bool Name(std::string& name, Problem& problem);

    std::string path;   // as given, for messages
    std::string target; // the file that takes the result
    std::string temporary;
    int fd = -1;
    bool unnamed = false;
    bool direct = false;
};

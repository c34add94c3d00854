#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "cli/io/InputSource.h"
#include "cli/Problem.h"

// Where --out PATH (or another option naming an output) leads, and the writing there:
// - Standard output, when the path names descriptor 1 (-, /dev/stdout, /dev/fd/1) or leads to the
//   file it is: the caller writes through standard output, at its offset, never reopened.
// - Direct: another descriptor by its name (/dev/stderr, /dev/fd/3), written as it stands, or an
//   existing file that is not a regular one (a terminal, a pipe, a device), opened and written as
//   the result comes: such output cannot be held back.
// - File: a regular file, or a new one, readable by its owner only (the bytes may be a decrypted
//   secret). The result is written unnamed (or, where the file system cannot, under a short
//   temporary name that a signal ending the run removes) beside the file, synced, and takes its name
//   only at Commit, replacing what was there; the folder is synced after. A replaced file keeps its
//   owner, group and mode; one this process could not give back to its owner, or could not write
//   (as the shell's > could not), is refused. A run that fails, or is killed, leaves no partial
//   file. A symbolic link is written through, the file it names replaced (or made, when there is
//   none), the link kept; but not a link that the system's protected_symlinks rule refuses to
//   follow (in a sticky folder writable by all, owned by neither the folder's owner nor this
//   user), whatever that setting is now, and not into a file of another user in such a folder.
// A path that is one of the command's inputs is refused, as InputSource::CheckOutput says.
class OutputFile
{
public:
    enum class Kind { StandardOutput, Direct, File };

    OutputFile() = default;
    // Abandons the file unless it was committed.
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // option: the option that names the path, for messages ("--out"). standardOutput: the
    // descriptor of standard output, -1 for none.
    bool Open(const std::string& option, const std::string& path, int standardOutput,
              const InputSource& inputs, Problem& problem);
    Kind Where() const { return kind; }
    // Whether both are files that would take the same name.
    bool SameFile(const OutputFile& other) const;
    bool Write(std::span<const uint8_t> bytes, Problem& problem);
    bool Commit(Problem& problem);
    // Drops what was written: the temporary file goes, the path keeps what it held.
    void Abandon();
    // How many names the file that Commit replaced had; more than one means that its other names
    // (hard links) keep what it held.
    uint64_t ReplacedLinks() const { return replacedLinks; }

private:
    bool Fail(int error, Problem& problem);
    bool Refuse(const std::string& why, Problem& problem);
    bool FollowLinks(Problem& problem);
    bool CheckReplaced(const struct stat& info, Problem& problem);
    bool OpenTemporary(Problem& problem);
    bool GiveBack(Problem& problem);
    bool Name(std::string& name, Problem& problem);
    bool SyncFolder(Problem& problem);
    // The temporary name is gone or has become the result's: a signal has nothing to remove.
    void Forget();

    std::string what;   // "--out PATH", for messages
    std::string path;   // as given
    std::string target; // the file that takes the result
    std::string temporary;
    int fd = -1;
    Kind kind = Kind::File;
    bool unnamed = false;
    bool removedOnSignal = false;
    bool replacing = false;
    uint32_t replacedMode = 0;
    uint32_t replacedOwner = 0;
    uint32_t replacedGroup = 0;
    uint64_t replacedLinks = 0;
};

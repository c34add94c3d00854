#pragma once

#include <cstdint>
#include <string>

struct stat;

// Which file a path or a descriptor leads to, by device and inode, so that two names of one file
// are known as one: a symbolic or hard link, /dev/stdin, /proc/self/fd/3.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t mode = 0;

    static FileIdentity Of(const struct stat& info);
    bool Same(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    // A regular file or a block device: storage, which a write changes for whoever reads it later.
    // Writing to the terminal or the pipe one reads from destroys nothing.
    bool Storage() const;
};

// False when the descriptor is not open.
bool IdentifyDescriptor(int fd, FileIdentity& identity);

// The descriptor of this process that a path names by its form alone: /dev/stdin 0, /dev/stdout 1,
// /dev/stderr 2, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N and /proc/PID/fd/N with this
// process's PID; -1 for any other path. Opening such a path would open the file anew, at its start
// and, for writing, truncated, where the descriptor itself may be a pipe's end or at an offset.
int NamedDescriptor(const std::string& path);

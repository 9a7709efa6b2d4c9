#pragma once

#include <sys/types.h>

#include <cstddef>

namespace ostrel {

// The system calls by which the output writer creates, fills, links, moves and removes files. Each
// returns what the system call returns and leaves its error in errno. Tests derive from it to make
// one call fail the way a full or broken disk would.
class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;

    virtual int open(const char* path, int flags, mode_t mode) const;
    virtual ssize_t read(int fd, void* buffer, std::size_t count) const;
    virtual ssize_t write(int fd, const void* buffer, std::size_t count) const;
    virtual int close(int fd) const;
    // fdatasync(2): where a disk reports write errors late (network and some FUSE file systems),
    // they surface here.
    virtual int sync(int fd) const;
    // linkat(2) with AT_FDCWD for both folders.
    virtual int link(const char* from, const char* to, int flags) const;
    // renameat2(2) with RENAME_NOREPLACE: fails with EEXIST instead of replacing `to`.
    virtual int renameNoReplace(const char* from, const char* to) const;
    virtual int unlink(const char* path) const;
    virtual int mkdir(const char* path, mode_t mode) const;
    virtual int access(const char* path, int mode) const;

    // The calls as the system makes them.
    static const FileSystemCalls& system();

protected:
    FileSystemCalls() = default;
    FileSystemCalls(const FileSystemCalls&) = default;
    FileSystemCalls& operator=(const FileSystemCalls&) = default;
};

} // namespace ostrel

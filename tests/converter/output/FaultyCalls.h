#pragma once

#include "output/FileSystemCalls.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>

namespace ostrel::test {

// The system's calls, except those a test tells to fail with an errno, as a full disk, a read-only
// disk, a file system without hard links or a permission problem would.
class FaultyCalls : public FileSystemCalls {
public:
    int tmpfileOpen = 0;       // errno for opening an unnamed file
    int createOpen = 0;        // errno for creating a named file
    int writeError = 0;        // errno for writes once `writeAllowance` bytes were written
    long writeAllowance = 0;
    int linkError = 0;         // errno for hard links between names (not for unnamed files)
    int renameError = 0;
    int mkdirError = 0;
    int accessError = 0;
    int syncError = 0;         // errno for fdatasync once `syncAllowance` calls succeeded, as a disk
    int syncAllowance = 0;     // that reports write errors late

    mutable std::atomic<int> tmpfileOpens{0};
    mutable std::atomic<int> createOpens{0};
    mutable std::atomic<long> written{0};
    mutable std::atomic<int> syncs{0};

    int open(const char* path, int flags, mode_t mode) const override {
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            ++tmpfileOpens;
            if (tmpfileOpen) return fail(tmpfileOpen);
        } else if (flags & O_CREAT) {
            ++createOpens;
            if (createOpen) return fail(createOpen);
        }
        return FileSystemCalls::open(path, flags, mode);
    }

    ssize_t write(int fd, const void* buffer, std::size_t count) const override {
        if (writeError) {
            const long left = writeAllowance - written;
            if (left <= 0) return fail(writeError);
            if (static_cast<long>(count) > left) count = static_cast<std::size_t>(left);
        }
        const ssize_t n = FileSystemCalls::write(fd, buffer, count);
        if (n > 0) written += n;
        return n;
    }

    int link(const char* from, const char* to, int flags) const override {
        const bool unnamed = std::string_view(from).starts_with("/proc/self/fd/");
        return linkError && !unnamed ? fail(linkError) : FileSystemCalls::link(from, to, flags);
    }

    int renameNoReplace(const char* from, const char* to) const override {
        return renameError ? fail(renameError) : FileSystemCalls::renameNoReplace(from, to);
    }

    int mkdir(const char* path, mode_t mode) const override {
        return mkdirError ? fail(mkdirError) : FileSystemCalls::mkdir(path, mode);
    }

    int sync(int fd) const override {
        if (syncError && syncs++ >= syncAllowance) return fail(syncError);
        return FileSystemCalls::sync(fd);
    }

    int access(const char* path, int mode) const override {
        // The writer also asks whether /proc can reach open files; that question is not faulted.
        if (accessError && std::string(path) != "/proc/self/fd") return fail(accessError);
        return FileSystemCalls::access(path, mode);
    }

private:
    static int fail(int error) {
        errno = error;
        return -1;
    }
};

} // namespace ostrel::test

#include "output/FileSystemCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

int FileSystemCalls::open(const char* path, int flags, mode_t mode) const { return ::open(path, flags, mode); }

ssize_t FileSystemCalls::read(int fd, void* buffer, std::size_t count) const { return ::read(fd, buffer, count); }

ssize_t FileSystemCalls::write(int fd, const void* buffer, std::size_t count) const {
    return ::write(fd, buffer, count);
}

int FileSystemCalls::close(int fd) const { return ::close(fd); }

int FileSystemCalls::sync(int fd) const { return ::fdatasync(fd); }

int FileSystemCalls::link(const char* from, const char* to, int flags) const {
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, flags);
}

int FileSystemCalls::renameNoReplace(const char* from, const char* to) const {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int FileSystemCalls::unlink(const char* path) const { return ::unlink(path); }

int FileSystemCalls::mkdir(const char* path, mode_t mode) const { return ::mkdir(path, mode); }

int FileSystemCalls::access(const char* path, int mode) const { return ::access(path, mode); }

const FileSystemCalls& FileSystemCalls::system() {
    static const FileSystemCalls calls;
    return calls;
}

} // namespace ostrel

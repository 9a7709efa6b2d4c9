#pragma once

// Reading and parsing the files of a /proc tree without allocating per line: each file is read with
// one read() into a buffer its caller owns, and parsed where it lies.

#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::proc {

// An open file descriptor, closed when it goes away.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Opens a folder (or a folder under `at`) for the *at() calls.
FileDescriptor openFolder(const char* path, int at = AT_FDCWD);

// What one read of a file gave: its text, and whether it filled the whole buffer (so that more may
// have followed).
struct Contents {
    std::string_view text;
    bool filled = false;
};

// The file `name` under the folder `at`, read with one read() into `buffer`; absent when it can't be
// opened or read (a vanished process, a file of another user).
std::optional<Contents> readFile(int at, const char* name, std::span<char> buffer);

// The target of the symbolic link `name` under `at`, in `buffer`; absent when it can't be read.
std::optional<std::string_view> readLink(int at, const char* name, std::span<char> buffer);

// The numbers of /proc/PID/stat this program uses.
struct Stat {
    std::string_view name; // the command name, within the text that was parsed
    char state = '?';      // R, S, D, Z (ended, not yet waited for), X (dead), ...
    std::int32_t parent = 0;
    std::int32_t session = 0; // the process id of the session's leader
    std::uint64_t flags = 0;
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
    std::uint64_t startTicks = 0; // since boot

    bool isKernelThread() const { return (flags & 0x00200000u) != 0; } // PF_KTHREAD
    bool hasEnded() const { return state == 'Z' || state == 'X' || state == 'x'; }
};

// Parses /proc/PID/stat. The command name in parentheses may hold anything, spaces and ")" too, so the
// fields are read after the last ")".
std::optional<Stat> parseStat(std::string_view text);

// The memory figures of /proc/PID/status, in KiB.
struct StatusMemory {
    std::uint64_t rssAnon = 0;
    std::uint64_t rssShmem = 0;
    std::uint64_t swap = 0;
};

// Parses /proc/PID/status; absent when RssAnon or RssShmem is missing (kernel threads, zombies).
// A missing VmSwap (a kernel without swap) counts as 0.
std::optional<StatusMemory> parseStatus(std::string_view text);

// The arguments of /proc/PID/cmdline without the program name: the NUL-ended strings after the first.
// Text after the last NUL is an argument too, unless the read was cut short (`truncated`), where it is
// dropped as incomplete. Ill-formed UTF-8 is replaced by U+FFFD.
std::vector<std::string> cmdlineArguments(std::string_view cmdline, bool truncated);

// The value of a "Key:   value kB" line of /proc/meminfo, in KiB.
std::optional<std::uint64_t> meminfoValue(std::string_view meminfo, std::string_view key);

// The avg10 figure of the "some" or "full" line of /proc/pressure/memory.
std::optional<double> stallAverage(std::string_view pressure, std::string_view line);

// The "btime" of /proc/stat: the boot time in seconds since 1970.
std::optional<std::uint64_t> bootTime(std::string_view procStat);

} // namespace ostrel::proc

#pragma once

// The processes another process has started and not yet ended, as /proc tells them, and whether a
// process is gone: how a test sees that work it stopped has really stopped.

#include "memory/ProcFiles.h"

#include <dirent.h>
#include <signal.h>
#include <sys/types.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <string>
#include <vector>

namespace ostrel::test {

// The processes whose parent is `parent` and that still run (ended ones not yet waited for are left out).
inline std::vector<pid_t> runningChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    const proc::FileDescriptor procFolder = proc::openFolder("/proc");
    DIR* listing = ::opendir("/proc");
    if (!listing || !procFolder) {
        if (listing) ::closedir(listing);
        return children;
    }
    std::array<char, 4096> buffer{};
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        pid_t pid = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), pid).ptr != name.data() + name.size()) continue;
        const proc::FileDescriptor process = proc::openFolder(entry->d_name, procFolder.get());
        if (!process) continue;
        const auto contents = proc::readFile(process.get(), "stat", buffer);
        if (!contents) continue;
        const auto stat = proc::parseStat(contents->text);
        if (stat && stat->parent == parent && !stat->hasEnded()) children.push_back(pid);
    }
    ::closedir(listing);
    return children;
}

// Whether no process has the id `pid` any more: it has ended and been waited for.
inline bool processIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

} // namespace ostrel::test

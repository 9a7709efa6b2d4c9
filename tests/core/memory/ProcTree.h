/*
 * Writes files laid out like those of /proc into a temporary directory, whose root() a test hands
 * to the reader. Constructing a ProcTree writes only the system-wide stat file with the boot time;
 * the rest appears when a test asks for it, so a test can also leave files out.
 */
#pragma once

// A /proc tree made by a test, in the kernel's formats, for SystemMemory to read.

#include "TemporaryDirectory.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// The defaults make a quiet, sleeping task, so a test sets only the fields it is about. An empty
// optional leaves out the line or link altogether, which is not the same as writing 0.
struct FakeProcess {
    std::int32_t pid = 0;
    std::string comm = "tool";
    char state = 'S';
    std::int32_t parent = 1;
    std::uint64_t flags = 0x00400100; // PF_FORKNOEXEC-like bits of an ordinary task
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
    // Clock ticks after boot, to be added to the btime of the root's stat file to get a date.
    std::uint64_t startTicks = 0;
    std::optional<std::uint64_t> rssAnonKiB = 0;  // absent: no such line (kernel threads, zombies)
    std::uint64_t rssShmemKiB = 0;
    std::optional<std::uint64_t> swapKiB = 0;
    std::optional<std::string> exe = "/usr/bin/tool"; // the link's target; absent: no link
    // The length is given because a string made from the literal alone would end before the NUL,
    // and /proc ends each argument with one.
    std::string cmdline = std::string("tool\0", 5);
};

class ProcTree {
public:
    explicit ProcTree(std::uint64_t bootTime = 1'700'000'000) {
        write("stat", "cpu  1 2 3 4 5 6 7 0 0 0\nintr 1 2 3\nctxt 42\nbtime " + std::to_string(bootTime) +
                          "\nprocesses 100\nprocs_running 1\n");
    }

    const std::filesystem::path& root() const { return folder_.path(); }

    void write(const std::string& name, const std::string& text) {
        const auto path = root() / name;
        // A name may hold folders, as "pressure/memory" does.
        std::filesystem::create_directories(path.parent_path());
        // Opening replaces earlier contents, and the temporary stream is closed at the end of the
        // statement, so a reader sees the full text at once.
        std::ofstream(path, std::ios::binary) << text;
    }

    void meminfo(std::uint64_t totalKiB, std::uint64_t availableKiB, std::uint64_t swapTotalKiB, std::uint64_t swapFreeKiB) {
        // MemFree is fixed and does not follow the arguments, so a reader that took it for
        // MemAvailable would get a wrong figure.
        write("meminfo", "MemTotal:       " + std::to_string(totalKiB) + " kB\nMemFree:          123456 kB\n"
                         "MemAvailable:   " + std::to_string(availableKiB) + " kB\nBuffers:           38092 kB\n"
                         "SwapCached:            0 kB\nSwapTotal:      " + std::to_string(swapTotalKiB) + " kB\n"
                         "SwapFree:       " + std::to_string(swapFreeKiB) + " kB\nZswap:                 0 kB\n");
    }

    void add(const FakeProcess& p) {
        const std::string dir = std::to_string(p.pid) + "/";
        // The position of each field carries its meaning: the CPU ticks are fields 14 and 15, and
        // the start is field 22. comm goes in whole and unescaped, so spaces or brackets in it
        // would shift a plain count by spaces.
        write(dir + "stat", std::to_string(p.pid) + " (" + p.comm + ") " + p.state + " " + std::to_string(p.parent) + " " +
                                std::to_string(p.pid) + " " + std::to_string(p.pid) + " 0 -1 " + std::to_string(p.flags) +
                                " 2046 0 12 0 " + std::to_string(p.userTicks) + " " + std::to_string(p.systemTicks) +
                                " 0 0 20 0 1 0 " + std::to_string(p.startTicks) +
                                " 12603392 3125 18446744073709551615 1 1 0 0 0 0 0 4096 0 0 0 0 17 3 0 0 0 0 0\n");
        // Name is cut to 15 characters, as the kernel does. The State and VmRSS lines are fixed
        // and do not follow p.
        std::string status = "Name:\t" + p.comm.substr(0, 15) + "\nUmask:\t0022\nState:\tS (sleeping)\nTgid:\t" +
                             std::to_string(p.pid) + "\nPPid:\t" + std::to_string(p.parent) + "\nVmPeak:\t  12308 kB\n"
                             "VmRSS:\t    9000 kB\n";
        // Without rssAnonKiB the shared memory line goes too, whatever rssShmemKiB says.
        if (p.rssAnonKiB) {
            status += "RssAnon:\t    " + std::to_string(*p.rssAnonKiB) + " kB\nRssFile:\t    4321 kB\n"
                      "RssShmem:\t    " + std::to_string(p.rssShmemKiB) + " kB\nVmData:\t    1234 kB\n";
        }
        if (p.swapKiB) status += "VmSwap:\t    " + std::to_string(*p.swapKiB) + " kB\n";
        status += "Threads:\t1\nSigQ:\t0/95724\nvoluntary_ctxt_switches:\t10\n";
        write(dir + "status", status);
        // The target need not exist. The link needs the folder that the writes above have made,
        // and creating it twice throws, so a process with an exe can be added once per tree.
        if (p.exe) std::filesystem::create_symlink(*p.exe, root() / dir / "exe");
        write(dir + "cmdline", p.cmdline);
    }

private:
    TemporaryDirectory folder_;
};

} // namespace ostrel::test

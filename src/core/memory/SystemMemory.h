#pragma once

#include "memory/AppUsage.h"
#include "memory/IdleTracker.h"
#include "memory/MemoryPressure.h"
#include "memory/ProcessSample.h"
#include "memory/SwapUsage.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The memory check's window on the system: swap, memory pressure, installed memory and every running
// process, read from a /proc tree (the real one, or a tree a test made). No reading fails: what the
// system refuses gives a neutral answer (no swap, normal pressure, a process left out, no start date,
// no arguments). Every operation may run on any thread; calls of processes() take turns.
class SystemMemory {
public:
    // `ticksPerSecond` is the unit of the CPU and start times in /proc; 0 asks the system.
    explicit SystemMemory(std::filesystem::path procRoot = "/proc", long ticksPerSecond = 0);
    ~SystemMemory();
    SystemMemory(const SystemMemory&) = delete;
    SystemMemory& operator=(const SystemMemory&) = delete;

    // Swap in use and allocated (SwapTotal and SwapFree of meminfo); (0, 0) when they can't be read.
    SwapUsage swap() const;

    // The pressure of the figures below, normal when nothing can be read.
    MemoryPressure pressure() const;
    PressureFigures pressureFigures() const;

    // Installed memory in bytes (MemTotal), 0 when unknown.
    std::uint64_t physicalMemory() const;

    // One sample per readable user process, in pid order. Kernel threads are left out, and so is a
    // process whose stat, status or executable can't be read (one that ended meanwhile, or another
    // user's). Resident is RssAnon plus RssShmem, the footprint adds VmSwap, so out-of-RAM is VmSwap.
    // Reads each process's stat and status with one read each; its exe and cmdline only when it is new
    // (its id, start and command name not seen in the last call): a process that runs another program
    // gets that program's name.
    std::vector<ProcessSample> processes() const;

    // The CPU total and start of every readable user process, in pid order; reads only stat.
    std::vector<ProcessCPU> cpuTimes() const;

    // The arguments of one process without the program name; empty when they can't be read.
    std::vector<std::string> arguments(std::int32_t pid) const;

    // Whether the process still runs: a process with its id exists, has not ended (a process that ended
    // but was not yet waited for counts as ended) and started when it says.
    bool isRunning(const ProcessID& process) const;

    // Sends SIGTERM to the process only when a process with its id still runs and started when it
    // says: a process id that was reused by a later process is left alone. True when the signal was
    // sent. The check and the signal go through a pidfd, so the process can't change in between.
    bool terminate(const ProcessID& process) const;

    // Folds the samples into the rows of the memory list: one row per application (every process that
    // runs from inside its bundle, or that the desktop names as its member), one row per other process
    // with a label of its command line, sorted by the memory they hold out of RAM, most first. Idle
    // dates come from the tracker when there is one.
    static std::vector<AppUsage> group(const std::vector<ProcessSample>& samples, const IdleTracker* idle, Date now);

    // A short label of a command line: the script or package a runtime runs, its first plain argument
    // and the project folder. Options and the numbers they take ("-displayfd 3") are passed over; absent
    // when no argument is left, or when the first one left would not fit on one line (a script given
    // whole, an empty argument).
    static std::optional<std::string> describe(const std::vector<std::string>& arguments);

    // The project a path lies in: the folder before its node_modules, .venv, venv or vendor folder.
    static std::optional<std::string> projectFolder(std::string_view path);

private:
    struct Executables;

    std::optional<Date> startDate(std::uint64_t startTicks) const;
    std::optional<std::uint64_t> bootTime() const;

    std::filesystem::path root_;
    double ticksPerSecond_;
    mutable std::once_flag bootTimeRead_;
    mutable std::optional<std::uint64_t> bootTime_;
    std::unique_ptr<Executables> executables_; // the programs of the processes of the last call
};

} // namespace ostrel

#include "memory/SystemMemory.h"

#include "memory/ProcFiles.h"
#include "text/UTF8.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <dirent.h>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

namespace ostrel {
namespace {

using proc::FileDescriptor;

// The buffers of one pass, made once per pass: one for the files, one for the executable's path.
struct Buffers {
    static constexpr std::size_t fileBytes = 64 * 1024;
    static constexpr std::size_t pathBytes = 4096;
    std::unique_ptr<char[]> memory = std::make_unique<char[]>(fileBytes + pathBytes);
    std::span<char> file{memory.get(), fileBytes};
    std::span<char> path{memory.get() + fileBytes, pathBytes};
};

// A process id as the name of its folder, or of a file in it ("1234/stat").
struct PidName {
    explicit PidName(std::int32_t pid, std::string_view file = {}) {
        char* end = std::to_chars(text, text + 12, pid).ptr;
        if (!file.empty()) {
            *end++ = '/';
            end = std::copy(file.begin(), file.end(), end);
        }
        *end = '\0';
    }
    char text[32] = {};
};

// The process ids of the tree's numbered folders, rising (the order /proc lists them in).
std::vector<std::int32_t> listProcesses(const std::filesystem::path& root) {
    std::vector<std::int32_t> pids;
    DIR* folder = ::opendir(root.c_str());
    if (folder == nullptr) return pids;
    pids.reserve(512);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        std::int32_t pid = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (error == std::errc{} && end == name.data() + name.size() && pid > 0) pids.push_back(pid);
    }
    ::closedir(folder);
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::optional<proc::Stat> readStat(int folder, std::span<char> buffer) {
    const auto contents = proc::readFile(folder, "stat", buffer);
    if (!contents) return std::nullopt;
    return proc::parseStat(contents->text);
}

// The executable's path, without the " (deleted)" the kernel adds once the file was replaced.
std::optional<std::string> executablePath(int folder, std::span<char> buffer) {
    auto link = proc::readLink(folder, "exe", buffer);
    if (!link) return std::nullopt;
    constexpr std::string_view deleted = " (deleted)";
    if (link->size() > deleted.size() && link->ends_with(deleted)) link->remove_suffix(deleted.size());
    return toValidUTF8(*link);
}

std::vector<std::string> readArguments(int folder, std::span<char> buffer) {
    const auto contents = proc::readFile(folder, "cmdline", buffer);
    if (!contents) return {};
    return proc::cmdlineArguments(contents->text, contents->filled);
}

} // namespace

SystemMemory::SystemMemory(std::filesystem::path procRoot, long ticksPerSecond)
    : root_(std::move(procRoot)),
      ticksPerSecond_(static_cast<double>(ticksPerSecond > 0 ? ticksPerSecond : ::sysconf(_SC_CLK_TCK))) {
    if (ticksPerSecond_ <= 0) ticksPerSecond_ = 100;
}

std::optional<std::uint64_t> SystemMemory::bootTime() const {
    std::call_once(bootTimeRead_, [this] {
        Buffers buffers;
        const FileDescriptor root = proc::openFolder(root_.c_str());
        if (!root) return;
        if (const auto contents = proc::readFile(root.get(), "stat", buffers.file)) {
            bootTime_ = proc::bootTime(contents->text);
        }
    });
    return bootTime_;
}

std::optional<Date> SystemMemory::startDate(std::uint64_t startTicks) const {
    const auto boot = bootTime();
    if (!boot) return std::nullopt;
    return dateFromSeconds(static_cast<double>(*boot) + static_cast<double>(startTicks) / ticksPerSecond_);
}

SwapUsage SystemMemory::swap() const {
    Buffers buffers;
    const FileDescriptor root = proc::openFolder(root_.c_str());
    const auto meminfo = root ? proc::readFile(root.get(), "meminfo", buffers.file) : std::nullopt;
    if (!meminfo) return {};
    const auto total = proc::meminfoValue(meminfo->text, "SwapTotal");
    const auto free = proc::meminfoValue(meminfo->text, "SwapFree");
    if (!total || !free || *free > *total) return {};
    return {(*total - *free) * 1024, *total * 1024};
}

PressureFigures SystemMemory::pressureFigures() const {
    PressureFigures figures;
    Buffers buffers;
    const FileDescriptor root = proc::openFolder(root_.c_str());
    if (!root) return figures;
    if (const auto pressure = proc::readFile(root.get(), "pressure/memory", buffers.file)) {
        figures.someStallPercent = proc::stallAverage(pressure->text, "some");
        figures.fullStallPercent = proc::stallAverage(pressure->text, "full");
    }
    if (const auto meminfo = proc::readFile(root.get(), "meminfo", buffers.file)) {
        figures.totalKiB = proc::meminfoValue(meminfo->text, "MemTotal").value_or(0);
        figures.availableKiB = proc::meminfoValue(meminfo->text, "MemAvailable");
    }
    return figures;
}

MemoryPressure SystemMemory::pressure() const { return memoryPressureFromKernelLevel(kernelPressureLevel(pressureFigures())); }

std::uint64_t SystemMemory::physicalMemory() const {
    Buffers buffers;
    const FileDescriptor root = proc::openFolder(root_.c_str());
    const auto meminfo = root ? proc::readFile(root.get(), "meminfo", buffers.file) : std::nullopt;
    if (!meminfo) return 0;
    return proc::meminfoValue(meminfo->text, "MemTotal").value_or(0) * 1024;
}

std::vector<ProcessSample> SystemMemory::processes() const {
    const FileDescriptor root = proc::openFolder(root_.c_str());
    if (!root) return {};
    const auto pids = listProcesses(root_);
    std::vector<ProcessSample> samples;
    samples.reserve(pids.size());
    Buffers buffers;
    for (const std::int32_t pid : pids) {
        // Every file is read through the process's folder, so a process id reused meanwhile can't mix
        // two processes: the old folder then reads as gone.
        const FileDescriptor folder = proc::openFolder(PidName(pid).text, root.get());
        if (!folder) continue;
        const auto stat = readStat(folder.get(), buffers.file);
        if (!stat || stat->isKernelThread()) continue;
        const auto statusText = proc::readFile(folder.get(), "status", buffers.file);
        const auto memory = statusText ? proc::parseStatus(statusText->text) : std::nullopt;
        if (!memory) continue;
        auto path = executablePath(folder.get(), buffers.path);
        if (!path) continue;

        ProcessSample& sample = samples.emplace_back();
        sample.pid = pid;
        if (path->find(".app/") == std::string::npos) sample.arguments = readArguments(folder.get(), buffers.file);
        sample.path = std::move(*path);
        sample.resident = (memory->rssAnon + memory->rssShmem) * 1024;
        sample.footprint = sample.resident + memory->swap * 1024;
        sample.startedAt = startDate(stat->startTicks);
        sample.cpuTime = static_cast<double>(stat->userTicks + stat->systemTicks) / ticksPerSecond_;
        sample.parent = stat->parent;
    }
    return samples;
}

std::vector<ProcessCPU> SystemMemory::cpuTimes() const {
    const FileDescriptor root = proc::openFolder(root_.c_str());
    if (!root) return {};
    const auto pids = listProcesses(root_);
    std::vector<ProcessCPU> times;
    times.reserve(pids.size());
    Buffers buffers;
    for (const std::int32_t pid : pids) {
        const auto contents = proc::readFile(root.get(), PidName(pid, "stat").text, buffers.file);
        const auto stat = contents ? proc::parseStat(contents->text) : std::nullopt;
        if (!stat || stat->isKernelThread()) continue;
        times.push_back({pid, startDate(stat->startTicks),
                         static_cast<double>(stat->userTicks + stat->systemTicks) / ticksPerSecond_});
    }
    return times;
}

std::vector<std::string> SystemMemory::arguments(std::int32_t pid) const {
    const FileDescriptor root = proc::openFolder(root_.c_str());
    const FileDescriptor folder = root && pid > 0 ? proc::openFolder(PidName(pid).text, root.get()) : FileDescriptor();
    if (!folder) return {};
    Buffers buffers;
    return readArguments(folder.get(), buffers.file);
}

bool SystemMemory::terminate(const ProcessID& process) const {
    if (process.pid <= 0 || !process.startedAt) return false;
    // The pidfd holds on to the process that has the id now. If that is still the process asked for,
    // its /proc folder shows the start asked for; if the id was reused before or after the pidfd was
    // opened, the start differs or the signal finds the pidfd's process gone.
    const FileDescriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0)));
    if (!pidfd) return false;
    const FileDescriptor root = proc::openFolder(root_.c_str());
    const FileDescriptor folder = root ? proc::openFolder(PidName(process.pid).text, root.get()) : FileDescriptor();
    if (!folder) return false;
    Buffers buffers;
    const auto stat = readStat(folder.get(), buffers.file);
    if (!stat || startDate(stat->startTicks) != process.startedAt) return false;
    return ::syscall(SYS_pidfd_send_signal, pidfd.get(), SIGTERM, nullptr, 0) == 0;
}

} // namespace ostrel

#include "memory/SystemMemory.h"

#include "memory/ProcFiles.h"
#include "text/UTF8.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <dirent.h>
#include <memory>
#include <unordered_map>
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

// Calls `visit` with the id and stat of each listed process that is a user process (kernel threads are
// left out). The stat's text lies in the buffer's file part until the next read.
template <typename Visit>
void forEachUserProcess(const std::vector<std::int32_t>& pids, int root, Buffers& buffers, Visit visit) {
    for (const std::int32_t pid : pids) {
        const auto contents = proc::readFile(root, PidName(pid, "stat").text, buffers.file);
        const auto stat = contents ? proc::parseStat(contents->text) : std::nullopt;
        if (stat && !stat->isKernelThread()) visit(pid, *stat);
    }
}

double cpuSeconds(const proc::Stat& stat, double ticksPerSecond) {
    return static_cast<double>(stat.userTicks + stat.systemTicks) / ticksPerSecond;
}

// A file of the tree's top folder (meminfo, stat, pressure/memory).
std::optional<proc::Contents> readTopFile(const std::filesystem::path& root, const char* name, std::span<char> buffer) {
    const FileDescriptor folder = proc::openFolder(root.c_str());
    if (!folder) return std::nullopt;
    return proc::readFile(folder.get(), name, buffer);
}

// The executable's path, without the " (deleted)" the kernel adds once the file was replaced.
std::optional<std::string> executablePath(int folder, const char* name, std::span<char> buffer) {
    auto link = proc::readLink(folder, name, buffer);
    if (!link) return std::nullopt;
    constexpr std::string_view deleted = " (deleted)";
    if (link->size() > deleted.size() && link->ends_with(deleted)) link->remove_suffix(deleted.size());
    return toValidUTF8(*link);
}

// The stat of one process of the tree, read into the buffer.
std::optional<proc::Stat> statOf(const std::filesystem::path& root, std::int32_t pid, std::span<char> buffer) {
    const FileDescriptor folder = proc::openFolder(root.c_str());
    if (!folder) return std::nullopt;
    const auto contents = proc::readFile(folder.get(), PidName(pid, "stat").text, buffer);
    return contents ? proc::parseStat(contents->text) : std::nullopt;
}

std::vector<std::string> readArguments(int folder, const char* name, std::span<char> buffer) {
    const auto contents = proc::readFile(folder, name, buffer);
    if (!contents) return {};
    return proc::cmdlineArguments(contents->text, contents->filled);
}

} // namespace

// The program each process of the last call of processes() runs, so that its exe and cmdline are read
// only once. A process is known by its id and start; the kernel changes its command name when it runs
// another program.
struct SystemMemory::Executables {
    struct Key {
        std::int32_t pid = 0;
        std::uint64_t startTicks = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept {
            return std::hash<std::uint64_t>{}(key.startTicks * 0x9E3779B97F4A7C15u ^ static_cast<std::uint32_t>(key.pid));
        }
    };
    struct Program {
        std::string name;
        std::string path;
        std::vector<std::string> arguments;
    };
    using Map = std::unordered_map<Key, Program, KeyHash>;

    std::mutex mutex;
    Map programs;
};

SystemMemory::SystemMemory(std::filesystem::path procRoot, long ticksPerSecond)
    : root_(std::move(procRoot)),
      ticksPerSecond_(static_cast<double>(ticksPerSecond > 0 ? ticksPerSecond : ::sysconf(_SC_CLK_TCK))),
      executables_(std::make_unique<Executables>()) {
    if (ticksPerSecond_ <= 0) ticksPerSecond_ = 100;
}

SystemMemory::~SystemMemory() = default;

std::optional<std::uint64_t> SystemMemory::bootTime() const {
    std::call_once(bootTimeRead_, [this] {
        Buffers buffers;
        if (const auto contents = readTopFile(root_, "stat", buffers.file)) bootTime_ = proc::bootTime(contents->text);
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
    const auto meminfo = readTopFile(root_, "meminfo", buffers.file);
    if (!meminfo) return {};
    const auto total = proc::meminfoValue(meminfo->text, "SwapTotal");
    const auto free = proc::meminfoValue(meminfo->text, "SwapFree");
    if (!total || !free || *free > *total) return {};
    return {(*total - *free) * 1024, *total * 1024};
}

PressureFigures SystemMemory::pressureFigures() const {
    PressureFigures figures;
    Buffers buffers;
    if (const auto pressure = readTopFile(root_, "pressure/memory", buffers.file)) {
        figures.someStallPercent = proc::stallAverage(pressure->text, "some");
        figures.fullStallPercent = proc::stallAverage(pressure->text, "full");
    }
    if (const auto meminfo = readTopFile(root_, "meminfo", buffers.file)) {
        figures.totalKiB = proc::meminfoValue(meminfo->text, "MemTotal").value_or(0);
        figures.availableKiB = proc::meminfoValue(meminfo->text, "MemAvailable");
    }
    return figures;
}

MemoryPressure SystemMemory::pressure() const { return memoryPressureFromKernelLevel(kernelPressureLevel(pressureFigures())); }

std::uint64_t SystemMemory::physicalMemory() const {
    Buffers buffers;
    const auto meminfo = readTopFile(root_, "meminfo", buffers.file);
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
    std::lock_guard lock(executables_->mutex);
    Executables::Map seen;
    seen.reserve(pids.size());
    forEachUserProcess(pids, root.get(), buffers, [&](std::int32_t pid, const proc::Stat& stat) {
        const Executables::Key key{pid, stat.startTicks};
        const auto known = executables_->programs.find(key);
        const bool sameProgram = known != executables_->programs.end() && known->second.name == stat.name;
        std::string name = sameProgram ? std::string() : std::string(stat.name); // before the buffer is reused

        const auto statusText = proc::readFile(root.get(), PidName(pid, "status").text, buffers.file);
        const auto memory = statusText ? proc::parseStatus(statusText->text) : std::nullopt;
        if (!memory) return;
        Executables::Program program;
        if (sameProgram) {
            program = std::move(known->second);
        } else {
            auto path = executablePath(root.get(), PidName(pid, "exe").text, buffers.path);
            if (!path) return;
            program.name = std::move(name);
            if (path->find(".app/") == std::string::npos) {
                program.arguments = readArguments(root.get(), PidName(pid, "cmdline").text, buffers.file);
            }
            program.path = std::move(*path);
        }

        ProcessSample& sample = samples.emplace_back();
        sample.pid = pid;
        sample.path = program.path;
        sample.arguments = program.arguments;
        sample.resident = (memory->rssAnon + memory->rssShmem) * 1024;
        sample.footprint = sample.resident + memory->swap * 1024;
        sample.startedAt = startDate(stat.startTicks);
        sample.cpuTime = cpuSeconds(stat, ticksPerSecond_);
        sample.parent = stat.parent;
        seen.emplace(key, std::move(program));
    });
    executables_->programs = std::move(seen);
    return samples;
}

std::vector<ProcessCPU> SystemMemory::cpuTimes() const {
    const FileDescriptor root = proc::openFolder(root_.c_str());
    if (!root) return {};
    const auto pids = listProcesses(root_);
    std::vector<ProcessCPU> times;
    times.reserve(pids.size());
    Buffers buffers;
    forEachUserProcess(pids, root.get(), buffers, [&](std::int32_t pid, const proc::Stat& stat) {
        times.push_back({pid, startDate(stat.startTicks), cpuSeconds(stat, ticksPerSecond_)});
    });
    return times;
}

std::vector<std::string> SystemMemory::arguments(std::int32_t pid) const {
    const FileDescriptor root = proc::openFolder(root_.c_str());
    const FileDescriptor folder = root && pid > 0 ? proc::openFolder(PidName(pid).text, root.get()) : FileDescriptor();
    if (!folder) return {};
    Buffers buffers;
    return readArguments(folder.get(), "cmdline", buffers.file);
}

bool SystemMemory::isRunning(const ProcessID& process) const {
    if (process.pid <= 0) return false;
    Buffers buffers;
    const auto stat = statOf(root_, process.pid, buffers.file);
    return stat && !stat->hasEnded() && startDate(stat->startTicks) == process.startedAt;
}

bool SystemMemory::terminate(const ProcessID& process) const {
    if (process.pid <= 0 || !process.startedAt) return false;
    // The pidfd holds on to the process that has the id now. If that is still the process asked for,
    // its /proc folder shows the start asked for; if the id was reused before or after the pidfd was
    // opened, the start differs or the signal finds the pidfd's process gone.
    const FileDescriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0)));
    if (!pidfd) return false;
    Buffers buffers;
    const auto stat = statOf(root_, process.pid, buffers.file);
    if (!stat || startDate(stat->startTicks) != process.startedAt) return false;
    return ::syscall(SYS_pidfd_send_signal, pidfd.get(), SIGTERM, nullptr, 0) == 0;
}

} // namespace ostrel

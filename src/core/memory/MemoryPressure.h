#pragma once

#include <cstdint>
#include <optional>

namespace ostrel {

// How hard the system is pressed for memory, ordered from least to most.
enum class MemoryPressure : int {
    normal = 0,
    warning = 1,
    critical = 2,
};

// The pressure of a raw value; absent for anything but 0, 1 and 2.
std::optional<MemoryPressure> memoryPressureFromRaw(int raw);

// The pressure of a kernel level: 4 or more is critical, 2 and 3 are a warning, anything lower
// (negative values too) is normal.
MemoryPressure memoryPressureFromKernelLevel(int level);

// What Linux tells about memory pressure: the stall shares of /proc/pressure/memory and the figures of
// /proc/meminfo. A figure the system did not give is absent (or 0 for the memory sizes).
struct PressureFigures {
    std::optional<double> someStallPercent; // "some avg10": share of the last 10 s in which a task waited for memory
    std::optional<double> fullStallPercent; // "full avg10": share in which every runnable task waited
    std::uint64_t totalKiB = 0;             // MemTotal
    std::optional<std::uint64_t> availableKiB; // MemAvailable

    bool operator==(const PressureFigures&) const = default;
};

// The kernel level these figures stand for: 4 (critical) when every task stalled for at least
// `criticalFullStall` percent of the last 10 s or at most `criticalAvailablePercent` of the memory is
// available; else 2 (warning) when some task stalled for at least `warningSomeStall` percent or at most
// `warningAvailablePercent` is available; else 1 (normal), also when nothing could be read.
int kernelPressureLevel(const PressureFigures& figures);

inline constexpr double warningSomeStall = 10.0;
inline constexpr double criticalFullStall = 10.0;
inline constexpr std::uint64_t warningAvailablePercent = 15;
inline constexpr std::uint64_t criticalAvailablePercent = 5;

} // namespace ostrel

/*
 * Rates memory figures as a kernel level and maps levels or raw values to the pressure enum. The
 * two numberings differ: 2 is critical as a raw value but a warning as a level.
 */
#include "memory/MemoryPressure.h"

namespace ostrel {

std::optional<MemoryPressure> memoryPressureFromRaw(int raw) {
    switch (raw) {
    case 0: return MemoryPressure::normal;
    case 1: return MemoryPressure::warning;
    case 2: return MemoryPressure::critical;
    default: return std::nullopt;
    }
}

MemoryPressure memoryPressureFromKernelLevel(int level) {
    if (level >= 4) return MemoryPressure::critical;
    if (level >= 2) return MemoryPressure::warning;
    return MemoryPressure::normal;
}

int kernelPressureLevel(const PressureFigures& f) {
    // available / total <= percent / 100, in integers so that the boundaries are exact.
    const auto availableAtMost = [&](std::uint64_t percent) {
        return f.totalKiB > 0 && f.availableKiB && *f.availableKiB * 100 <= f.totalKiB * percent;
    };
    // Critical comes first because memory below its limit also meets the warning limit. With
    // 8000000 KiB in total, 400000 available is exactly 5 percent and already critical.
    if ((f.fullStallPercent && *f.fullStallPercent >= criticalFullStall) || availableAtMost(criticalAvailablePercent)) {
        return 4;
    }
    if ((f.someStallPercent && *f.someStallPercent >= warningSomeStall) || availableAtMost(warningAvailablePercent)) {
        return 2;
    }
    return 1;
}

} // namespace ostrel

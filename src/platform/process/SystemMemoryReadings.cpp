/*
 * Passes swap, pressure and CPU time requests straight to the memory reader it refers to, and
 * builds the process table in two steps, samples first and applications after.
 */
#include "process/SystemMemoryReadings.h"

#include "memory/SystemMemory.h"

namespace ostrel {

SystemMemoryReadings::SystemMemoryReadings(const SystemMemory& memory, std::unique_ptr<ApplicationResolver> resolver)
    : memory_(memory), resolver_(std::move(resolver)) {}

SystemMemoryReadings::~SystemMemoryReadings() = default;

SwapUsage SystemMemoryReadings::swap() { return memory_.swap(); }

MemoryPressure SystemMemoryReadings::pressure() { return memory_.pressure(); }

ProcessTable SystemMemoryReadings::processes() {
    ProcessTable table;
    table.samples = memory_.processes();
    // The resolver works on the very samples stored just above, so they must be filled in first.
    table.applications = resolver_->resolve(table.samples);
    return table;
}

std::vector<ProcessCPU> SystemMemoryReadings::cpuTimes() { return memory_.cpuTimes(); }

} // namespace ostrel

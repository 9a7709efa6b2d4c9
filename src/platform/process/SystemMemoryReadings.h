#pragma once

#include "process/ApplicationResolver.h"
#include "process/MemoryReadings.h"

#include <memory>

namespace ostrel {

class SystemMemory;

// The readings of SystemMemory, with each process's application named by the resolver.
class SystemMemoryReadings final : public MemoryReadings {
public:
    // `memory` must outlive the readings.
    SystemMemoryReadings(const SystemMemory& memory, std::unique_ptr<ApplicationResolver> resolver);
    ~SystemMemoryReadings() override;

    SwapUsage swap() override;
    MemoryPressure pressure() override;
    ProcessTable processes() override;
    std::vector<ProcessCPU> cpuTimes() override;

private:
    const SystemMemory& memory_;
    std::unique_ptr<ApplicationResolver> resolver_;
};

} // namespace ostrel

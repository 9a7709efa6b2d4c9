#pragma once

#include "memory/ProcessSample.h"

#include <vector>

namespace ostrel {

// Tells which installed application each process belongs to, as the desktop knows it.
class ApplicationResolver {
public:
    virtual ~ApplicationResolver() = default;

    // Sets the `app` of every sample that belongs to an application and clears it on the others. Runs
    // on the sampling thread, after SystemMemory::processes().
    virtual void resolve(std::vector<ProcessSample>& samples) = 0;
};

} // namespace ostrel

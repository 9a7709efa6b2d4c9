#pragma once

#include "memory/ProcessSample.h"
#include "memory/RunningApplication.h"

#include <vector>

namespace ostrel {

// Tells which installed application each process belongs to, as the desktop knows it.
class ApplicationResolver {
public:
    virtual ~ApplicationResolver() = default;

    // Sets the `app` of every sample that belongs to an application and clears it on the others, and
    // answers the applications whose windows the desktop shows, with the sampled processes that own
    // them, in the order of their first window. Runs on the sampling thread, after
    // SystemMemory::processes().
    virtual std::vector<RunningApplication> resolve(std::vector<ProcessSample>& samples) = 0;
};

} // namespace ostrel

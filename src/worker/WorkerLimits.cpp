/*
 * Bounds the memory and processor time of the process it runs in. Memory has a fixed address space
 * limit and a detached thread that polls the resident size, while processor time has a soft limit
 * that is moved on from what has been used so far.
 */
#include "WorkerLimits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_ADDRESS_SANITIZER 1
#endif
#endif

namespace ostrel::WorkerLimits {

#ifdef OSTREL_ADDRESS_SANITIZER
const bool boundsAddressSpace = false;
#else
const bool boundsAddressSpace = true;
#endif

namespace {

// How often the resident memory is looked at.
constexpr std::chrono::milliseconds watchInterval{50};

// Reads the second field of statm, which counts pages: 1000 pages of 4096 bytes give 4096000. A
// failed read gives 0, which the watcher takes as within bounds.
std::int64_t residentBytes() {
    static const long pageSize = ::sysconf(_SC_PAGESIZE);
    FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm) return 0;
    long long size = 0;
    long long resident = 0;
    const int read = std::fscanf(statm, "%lld %lld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * pageSize : 0;
}

} // namespace

void limitMemory(std::int64_t bytes) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Zero or less sets no memory bound, but core dumps are off by now.
    if (bytes <= 0) return;
#ifndef OSTREL_ADDRESS_SANITIZER
    const auto space = static_cast<rlim_t>(bytes) * 2;
    const rlimit addressSpace{space, space};
    ::setrlimit(RLIMIT_AS, &addressSpace);
#endif
    std::thread([bytes] {
        for (;;) {
            if (residentBytes() > bytes) ::_exit(memoryLimitStatus);
            std::this_thread::sleep_for(watchInterval);
        }
    }).detach();
}

void allowProcessorTime(int seconds) {
    if (seconds <= 0) return;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Whole seconds, rounded up: the request gets at least `seconds`, whatever part of a second the
    // process had already used.
    const long long micros = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
                             usage.ru_stime.tv_usec;
    // With 1.2 s used, 2199999 / 1000000 gives 2, so 10 more seconds set the limit at 12.
    const auto used = static_cast<rlim_t>((micros + 999999) / 1000000);
    rlimit limit{};
    ::getrlimit(RLIMIT_CPU, &limit);
    limit.rlim_cur = used + static_cast<rlim_t>(seconds);
    // A soft limit above the hard one would be refused, leaving the old limit in force.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_CPU, &limit);
}

} // namespace ostrel::WorkerLimits

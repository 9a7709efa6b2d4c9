#pragma once

#include <time.h>

#include <chrono>

namespace ostrel::test {

// The processor time the calling thread has used, as a std::chrono clock. A bound on it holds however
// busy the machine is, where one on the wall clock would not: a test of how the work grows uses it.
struct ThreadCPUClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadCPUClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept {
        timespec spent{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
        return time_point(std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec));
    }
};

} // namespace ostrel::test

// The converter process's limits, each applied in a child process of the test.
#include "WorkerLimits.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// How a child process that ran `body` and then exited ended: its wait status.
int statusOfChild(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        body();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

double processorSeconds() {
    timespec time{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

void burnProcessorTimeUntil(double seconds) {
    volatile std::uint64_t sum = 0;
    while (processorSeconds() < seconds) {
        for (int i = 0; i < 10'000; ++i) sum = sum + static_cast<std::uint64_t>(i);
    }
}

// This process's address space, in bytes.
std::int64_t addressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) return std::stoll(line.substr(7)) * 1024;
    }
    return 0;
}

TEST(WorkerLimitsTest, EachRequestGetsItsOwnProcessorTime) {
    struct Case {
        const char* what;
        int allowance;     // seconds each request may add
        int requests;
        double eachTakes;  // seconds of processor time
        bool ends;         // the system ends the process
        double usedBefore = 0;  // seconds of processor time the process used before the first request
    };
    const Case cases[] = {
        // Together beyond one allowance, each well within its own.
        {"requests that each stay within their time", 2, 4, 0.75, false},
        {"a request beyond its time", 1, 1, 3.0, true},
        // The time used is counted in whole seconds: the part of a second already used is not taken
        // from the request.
        {"a request that begins late in a second", 1, 1, 0.5, false, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int status = statusOfChild([&] {
            burnProcessorTimeUntil(c.usedBefore);
            for (int request = 1; request <= c.requests; ++request) {
                WorkerLimits::allowProcessorTime(c.allowance);
                burnProcessorTimeUntil(c.usedBefore + c.eachTakes * request);
            }
        });
        if (c.ends) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
    }
}

TEST(WorkerLimitsTest, ResidentMemoryBeyondTheLimitEndsTheProcess) {
    constexpr std::int64_t mib = std::int64_t{1} << 20;
    // Where the address space is bounded (at twice the limit), what the process already maps fits.
    const std::int64_t limit = WorkerLimits::boundsAddressSpace ? addressSpaceBytes() + 256 * mib : 256 * mib;
    const int status = statusOfChild([limit] {
        WorkerLimits::limitMemory(limit);
        const auto bytes = static_cast<std::size_t>(limit + 64 * mib);
        auto* memory = static_cast<char*>(std::malloc(bytes));
        if (!memory) ::_exit(10);
        // Written through a volatile pointer, which an optimised build cannot leave out.
        volatile char* const pages = memory;
        for (std::size_t at = 0; at < bytes; at += 4096) pages[at] = 1;
        // The watcher looks every 50 ms.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
        std::free(memory);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == WorkerLimits::memoryLimitStatus) << status;
}

} // namespace
} // namespace ostrel

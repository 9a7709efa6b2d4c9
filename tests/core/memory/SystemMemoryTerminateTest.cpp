#include "memory/SystemMemory.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace ostrel {
namespace {

// The signals pending for the whole process (ShdPnd of its status), as a bit mask: signal n is bit n-1.
unsigned long long pendingSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("ShdPnd:")) return std::stoull(line.substr(7), nullptr, 16);
    }
    ADD_FAILURE() << "no ShdPnd for " << pid;
    return 0;
}

constexpr unsigned long long sigtermBit = 1ull << (SIGTERM - 1);

// A child that holds SIGTERM back, so that a signal sent to it stays visible as pending.
test::ChildProcess childBlockingSigterm() {
    return test::ChildProcess([] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        return static_cast<char>(::sigprocmask(SIG_BLOCK, &set, nullptr) == 0);
    });
}

std::optional<Date> startOf(const SystemMemory& memory, pid_t pid) {
    for (const auto& cpu : memory.cpuTimes()) {
        if (cpu.pid == pid) return cpu.startedAt;
    }
    return std::nullopt;
}

TEST(SystemMemoryTerminateTest, SignalsOnlyTheProcessThatStartedWhenItsIDSays) {
    SystemMemory memory;
    auto child = childBlockingSigterm();
    ASSERT_TRUE(child.ready() && child.report() == 1);
    const auto started = startOf(memory, child.pid());
    ASSERT_TRUE(started);

    // The same process id with another start is a later process that reused the id.
    EXPECT_FALSE(memory.terminate({child.pid(), *started + Seconds(1)}));
    EXPECT_FALSE(memory.terminate({child.pid(), *started - Seconds(0.01)}));
    EXPECT_FALSE(memory.terminate({child.pid(), std::nullopt})) << "a process of unknown start is never signalled";
    EXPECT_EQ(pendingSignals(child.pid()) & sigtermBit, 0u);

    EXPECT_TRUE(memory.terminate({child.pid(), started}));
    EXPECT_NE(pendingSignals(child.pid()) & sigtermBit, 0u);
}

TEST(SystemMemoryTerminateTest, AProcessThatEndedIsNotSignalled) {
    SystemMemory memory;
    auto child = childBlockingSigterm();
    ASSERT_TRUE(child.ready());
    const ProcessID id{child.pid(), startOf(memory, child.pid())};
    ASSERT_TRUE(id.startedAt);
    child.kill();
    EXPECT_FALSE(memory.terminate(id));
    EXPECT_FALSE(memory.terminate({0, id.startedAt}));
    EXPECT_FALSE(memory.terminate({-1, id.startedAt}));
}

} // namespace
} // namespace ostrel

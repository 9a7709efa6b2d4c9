/*
 * Checks that terminate and isRunning act on a process only when both its id and its start time
 * match, since the system hands out ids again. The children hold SIGTERM blocked, so a signal that
 * was sent stays pending, where the test can see it without the child dying. Starts are taken from
 * cpuTimes through startOf while the child lives and then passed back, as they are or shifted. The
 * last test replaces the real processes with a fake tree to control state and start exactly.
 */
#include "memory/SystemMemory.h"

#include "ForkedChild.h"
#include "ProcTree.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace ostrel {
namespace {

using test::ForkedChild;
using test::sigtermPending;

// Empty both when the process is not listed and when it is listed without a start, so callers
// assert on the result before they use it.
std::optional<Date> startOf(const SystemMemory& memory, pid_t pid) {
    for (const auto& cpu : memory.cpuTimes()) {
        if (cpu.pid == pid) return cpu.startedAt;
    }
    return std::nullopt;
}

TEST(SystemMemoryTerminateTest, SignalsOnlyTheProcessThatStartedWhenItsIDSays) {
    SystemMemory memory;
    auto child = ForkedChild::blockingSigterm();
    ASSERT_TRUE(child.ready() && child.report() == 1);
    const auto started = startOf(memory, child.pid());
    ASSERT_TRUE(started);

    // The same process id with another start is a later process that reused the id.
    EXPECT_FALSE(memory.terminate({child.pid(), *started + Seconds(1)}));
    // A hundredth of a second is one clock tick at 100 ticks per second, so starts that are
    // neighbours at that resolution still count as different processes.
    EXPECT_FALSE(memory.terminate({child.pid(), *started - Seconds(0.01)}));
    EXPECT_FALSE(memory.terminate({child.pid(), std::nullopt})) << "a process of unknown start is never signalled";
    // This has to come before the matching call below: a signal left pending by a refused call
    // would make the last check pass by itself.
    EXPECT_FALSE(sigtermPending(child.pid()));

    EXPECT_TRUE(memory.terminate({child.pid(), started}));
    EXPECT_TRUE(sigtermPending(child.pid()));
}

TEST(SystemMemoryTerminateTest, AProcessThatEndedIsNotSignalled) {
    SystemMemory memory;
    auto child = ForkedChild::blockingSigterm();
    ASSERT_TRUE(child.ready());
    const ProcessID id{child.pid(), startOf(memory, child.pid())};
    ASSERT_TRUE(id.startedAt);
    child.kill();
    EXPECT_FALSE(memory.terminate(id));
    // To kill(), 0 means the caller's own process group and -1 every process it may signal, so
    // neither may get through, even with a valid start.
    EXPECT_FALSE(memory.terminate({0, id.startedAt}));
    EXPECT_FALSE(memory.terminate({-1, id.startedAt}));
}

TEST(SystemMemoryRunningTest, RunsWhileTheProcessWithThatStartLives) {
    SystemMemory memory;
    auto child = ForkedChild::blockingSigterm();
    ASSERT_TRUE(child.ready());
    const auto started = startOf(memory, child.pid());
    ASSERT_TRUE(started);
    EXPECT_TRUE(memory.isRunning({child.pid(), started}));
    EXPECT_FALSE(memory.isRunning({child.pid(), *started + Seconds(1)})) << "a later process with the same id";
    EXPECT_FALSE(memory.isRunning({child.pid(), std::nullopt}));
    child.kill();
    EXPECT_FALSE(memory.isRunning({child.pid(), started}));
    EXPECT_FALSE(memory.isRunning({0, started}));
}

// A child that has exited but was not waited for still has its /proc folder, with the start it had.
TEST(SystemMemoryRunningTest, AProcessThatEndedButWasNotWaitedForHasEnded) {
    SystemMemory memory;
    // The pipe keeps the child alive until its start has been read: it blocks in read until the
    // parent writes one byte.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1) ::_exit(1);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    const auto started = startOf(memory, child);
    ASSERT_TRUE(started);
    EXPECT_TRUE(memory.isRunning({child, started}));

    ::close(ready[0]);
    ASSERT_EQ(::write(ready[1], "x", 1), 1);
    ::close(ready[1]);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0); // ended, still there
    EXPECT_TRUE(startOf(memory, child)) << "the ended child is still listed";
    // The id and the start still match here, so only the process state can tell that the child has
    // ended.
    EXPECT_FALSE(memory.isRunning({child, started}));
    ::waitpid(child, nullptr, 0);
}

// The state and the start come from the tree's stat.
TEST(SystemMemoryRunningTest, ReadsStateAndStartFromStat) {
    test::ProcTree tree(1'700'000'000);
    test::FakeProcess sleeping;
    sleeping.pid = 40;
    sleeping.startTicks = 500;
    tree.add(sleeping);
    test::FakeProcess zombie = sleeping;
    zombie.pid = 41;
    zombie.state = 'Z';
    tree.add(zombie);
    const SystemMemory memory(tree.root(), 100);
    // 500 ticks at 100 per second are 5 seconds after the tree's boot time of 1'700'000'000.
    const Date start = dateFromSeconds(1'700'000'005);
    EXPECT_TRUE(memory.isRunning({40, start}));
    EXPECT_FALSE(memory.isRunning({40, start + Seconds(0.01)}));
    EXPECT_FALSE(memory.isRunning({41, start}));
    EXPECT_FALSE(memory.isRunning({42, start}));
}

} // namespace
} // namespace ostrel

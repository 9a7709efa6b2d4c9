#include "scheduling/FreedMemoryRelease.h"

#include "ManualScheduler.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

class FreedMemoryReleaseTest : public ::testing::Test {
protected:
    // The main loop goes to sleep after `spent` more processor time.
    void sleepsAfter(std::chrono::nanoseconds spent) {
        processor += spent;
        release.mainLoopSleeps();
    }

    ManualScheduler clock;
    std::chrono::nanoseconds processor{5s};
    int releases = 0;
    FreedMemoryRelease release{clock, [this] { return processor; }, [this] { ++releases; }};
};

TEST_F(FreedMemoryReleaseTest, WorkIsFollowedByOneReleaseOnceItIsDone) {
    sleepsAfter(30ms);
    clock.advance(FreedMemoryRelease::quiet - 1ms);
    EXPECT_EQ(releases, 0) << "not while the work may go on";
    clock.advance(1ms);
    EXPECT_EQ(releases, 1);
    clock.advance(1h);
    EXPECT_EQ(releases, 1) << "once";

    // More work puts the release off; waking for nothing does not.
    sleepsAfter(30ms);
    clock.advance(2s);
    sleepsAfter(25ms);
    clock.advance(2s);
    sleepsAfter(0ms);
    sleepsAfter(1ms);
    EXPECT_EQ(releases, 1);
    clock.advance(1s);
    EXPECT_EQ(releases, 2);
}

TEST_F(FreedMemoryReleaseTest, SmallLooksSetNoTimer) {
    // The pressure look once a minute, a millisecond each: nothing is set until their time adds up to
    // a piece of work.
    for (int minute = 0; minute < 19; ++minute) {
        sleepsAfter(1ms);
        EXPECT_EQ(clock.waitingCalls(), 0u) << minute;
        clock.advance(1min);
    }
    EXPECT_EQ(releases, 0);
}

} // namespace
} // namespace ostrel

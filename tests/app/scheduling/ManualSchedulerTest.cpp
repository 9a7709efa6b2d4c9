/*
 * Pins down the scheduler that other tests use as their clock. Time stands still until a test
 * moves it; delayed calls then run in order of their due time, and background work waits in a
 * queue until the test runs it. Both depend on ownership: a delayed call lives as long as its
 * handle, and a result is delivered while its receiver exists or when it was given none.
 */
#include "ManualScheduler.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

TEST(ManualSchedulerTest, CallsRunWhenTimeReachesThemInDueThenSchedulingOrder) {
    ManualScheduler scheduler(dateFromSeconds(1000));
    std::vector<std::string> log;
    const auto note = [&](std::string name) {
        // Logs the time the call sees, not only its name. std::to_string writes six decimals, so
        // 10 ms after 1000 reads "1000.010000".
        return [&, name] { log.push_back(name + "@" + std::to_string(secondsSince1970(scheduler.now()))); };
    };
    auto late = scheduler.after(50ms, note("late"));
    auto early = scheduler.after(10ms, note("early"));
    auto zero = scheduler.after(0ms, note("zero"));
    auto tie = scheduler.after(10ms, note("tie"));
    EXPECT_TRUE(log.empty()) << "a zero delay never runs at once";
    EXPECT_TRUE(zero.isPending());

    // Runs what is due now without moving the time, which is enough for a delay of zero.
    scheduler.runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"zero@1000.000000"}));
    EXPECT_FALSE(zero.isPending());
    scheduler.advance(30ms);
    // The span ends at 30 ms, yet both calls see 10 ms: the clock stops at each due time on its
    // way. "early" comes before "tie" because it was scheduled first.
    EXPECT_EQ(log, (std::vector<std::string>{"zero@1000.000000", "early@1000.010000", "tie@1000.010000"}));
    EXPECT_EQ(secondsSince1970(scheduler.now()), 1000.03);
    scheduler.advance(20ms);
    EXPECT_EQ(log.back(), "late@1000.050000");
}

TEST(ManualSchedulerTest, CancelledOrDroppedHandlesNeverRun) {
    ManualScheduler scheduler;
    int runs = 0;
    auto cancelled = scheduler.after(10ms, [&] { ++runs; });
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isPending());
    { auto dropped = scheduler.after(10ms, [&] { ++runs; }); }
    auto replaced = scheduler.after(10ms, [&] { ++runs; });
    // Assigning a new handle drops the old one, and its call with it. The call that may run adds
    // 10 and the others add 1, so a total of 10 shows exactly which one ran.
    replaced = scheduler.after(20ms, [&] { runs += 10; });
    scheduler.advance(1s);
    EXPECT_EQ(runs, 10);
}

TEST(ManualSchedulerTest, CallsScheduledWhileTimeMovesRunInTheSameSpan) {
    ManualScheduler scheduler;
    std::vector<int> order;
    // Declared outside the callback, because a handle local to it would be dropped at its end and
    // cancel the second call.
    ScheduledTask second;
    auto first = scheduler.after(10ms, [&] {
        order.push_back(1);
        second = scheduler.after(15ms, [&] { order.push_back(2); });
    });
    // The second call is scheduled at 10 ms with a delay of 15, so it is due at 25: not yet at 24,
    // but one millisecond later.
    scheduler.advance(24ms);
    EXPECT_EQ(order, (std::vector<int>{1}));
    scheduler.advance(1ms);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(ManualSchedulerTest, TheWallClockCanJumpAlone) {
    ManualScheduler scheduler(dateFromSeconds(1000));
    int runs = 0;
    auto task = scheduler.after(10ms, [&] { ++runs; });
    // Moves the date and not the delays: nothing becomes due, and the task still needs its full 10
    // ms, which end at 5000.01.
    scheduler.setWallClock(dateFromSeconds(5000));
    EXPECT_EQ(runs, 0);
    scheduler.advance(10ms);
    EXPECT_EQ(runs, 1);
    EXPECT_DOUBLE_EQ(secondsSince1970(scheduler.now()), 5000.01);
}

TEST(ManualSchedulerTest, BackgroundWorkWaitsAndItsResultNeedsItsReceiver) {
    ManualScheduler scheduler;
    std::vector<std::string> results;
    auto receiver = std::make_unique<QObject>();
    scheduler.inBackground<std::string>(
        Lane::memory, receiver.get(), [] { return std::string("made"); }, [&](std::string r) { results.push_back(r); });
    scheduler.inBackground<int>(
        Lane::memory, receiver.get(), [] { return 2; }, [&](int r) { results.push_back(std::to_string(r)); });
    scheduler.inBackground<int>(
        Lane::memory, nullptr, [] { return 3; }, [&](int r) { results.push_back(std::to_string(r)); });
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(scheduler.waitingWork(), 3u);

    // Runs a single piece of work, the one that was queued first, and delivers its result.
    EXPECT_TRUE(scheduler.runBackgroundWork());
    EXPECT_EQ(results, (std::vector<std::string>{"made"}));
    // The second result has now lost its receiver and is dropped. The third was queued with a null
    // receiver, so it still arrives.
    receiver.reset();
    scheduler.runAllBackgroundWork();
    EXPECT_EQ(results, (std::vector<std::string>{"made", "3"}));
    // False means that the queue was empty.
    EXPECT_FALSE(scheduler.runBackgroundWork());
}

TEST(ManualSchedulerTest, TheWorkOfEveryLaneWaitsInOneQueueAndIsCountedByLane) {
    ManualScheduler scheduler;
    std::vector<std::string> results;
    QObject receiver;
    scheduler.inBackground<int>(
        Lane::previews, &receiver, [] { return 1; }, [&](int r) { results.push_back(std::to_string(r)); });
    scheduler.inBackground<int>(
        Lane::conversions, &receiver, [] { return 2; }, [&](int r) { results.push_back(std::to_string(r)); });
    EXPECT_EQ(scheduler.waitingWork(), 2u);
    EXPECT_EQ(scheduler.waitingWork(Lane::conversions), 1u);
    EXPECT_EQ(scheduler.waitingWork(Lane::memory), 0u);
    EXPECT_TRUE(results.empty());
    // Work runs in the order it was queued, whatever its lane.
    scheduler.runAllBackgroundWork();
    EXPECT_EQ(results, (std::vector<std::string>{"1", "2"}));
}

} // namespace
} // namespace ostrel

/*
 * Tests the scheduler that runs on real time, threads and Qt's event loop. Work goes to a lane,
 * runs off the main thread, and its result comes back through the event loop, so the tests wait
 * with waitUntil and hold work back with atomic flags instead of trusting to timing. Within a lane
 * work runs in order, and lanes do not hold each other up. The last tests cover the end of the
 * scheduler, which depends on whether finish() was called first.
 */
#include "scheduling/QtScheduler.h"

#include "TestApplication.h"
#include "WaitUntil.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

class QtSchedulerTest : public ::testing::Test {
protected:
    QtSchedulerTest() { test::testApplication(); }
    QtScheduler scheduler;
};

TEST_F(QtSchedulerTest, CallsRunFromTheEventLoopUnlessCancelled) {
    std::vector<int> order;
    auto cancelled = scheduler.after(0ms, [&] { order.push_back(0); });
    auto later = scheduler.after(5ms, [&] { order.push_back(2); });
    // Scheduled after "later" but due before it, so the order of the results shows that the delay
    // decides.
    auto sooner = scheduler.after(0ms, [&] { order.push_back(1); });
    cancelled.cancel();
    EXPECT_TRUE(order.empty()) << "never at once";
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(later.isPending());

    const auto before = std::chrono::system_clock::now();
    // Leaves a second of slack, so a small step back of the system clock does no harm.
    EXPECT_GE(scheduler.now().time_since_epoch(), std::chrono::duration_cast<Seconds>(before.time_since_epoch()) - 1s);
}

TEST_F(QtSchedulerTest, BackgroundWorkRunsOffTheMainThreadAndReportsOnIt) {
    QThread* worker = nullptr;
    QThread* reported = nullptr;
    int result = 0;
    QObject receiver;
    scheduler.inBackground<int>(
        Lane::previews, &receiver,
        [&] {
            worker = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            reported = QThread::currentThread();
            result = value;
        });
    // The result is the last thing written, on the main thread, so once it is no longer 0 both
    // thread pointers are set too.
    ASSERT_TRUE(waitUntil([&] { return result != 0; }));
    EXPECT_EQ(result, 42);
    EXPECT_NE(worker, QCoreApplication::instance()->thread());
    EXPECT_EQ(reported, QCoreApplication::instance()->thread());
}

TEST_F(QtSchedulerTest, AResultWhoseReceiverIsGoneIsDropped) {
    // Keeps the work from ending until the receiver has been destroyed; otherwise the result could
    // be delivered first.
    std::atomic<bool> release{false};
    std::atomic<bool> worked{false};
    bool reported = false;
    auto receiver = std::make_unique<QObject>();
    scheduler.inBackground<int>(
        Lane::memory, receiver.get(),
        [&] {
            while (!release) std::this_thread::sleep_for(1ms);
            worked = true;
            return 1;
        },
        [&](int) { reported = true; });
    receiver.reset();
    release = true;
    ASSERT_TRUE(waitUntil([&] { return worked.load(); }));
    // A lane runs its work in turn, so a marker posted after the result arrives after it.
    bool marker = false;
    // Given no receiver, so its own result cannot be dropped. When it arrives, the earlier result
    // has had its turn.
    scheduler.inBackground<int>(Lane::memory, nullptr, [] { return 0; }, [&](int) { marker = true; });
    ASSERT_TRUE(waitUntil([&] { return marker; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}

TEST_F(QtSchedulerTest, ATaskThatBlocksHoldsUpOnlyTheWorkOfItsOwnLane) {
    std::atomic<bool> release{false};
    std::vector<std::string> done;
    QObject receiver;
    // Copies the text but refers to the vector. The callbacks run on the main thread, which also
    // reads the vector, so it needs no lock.
    const auto record = [&](std::string what) { return [&done, what](int) { done.push_back(what); }; };
    scheduler.inBackground<int>(
        Lane::memory, &receiver,
        [&] {
            while (!release) std::this_thread::sleep_for(1ms);
            return 0;
        },
        record("blocked"));
    scheduler.inBackground<int>(Lane::memory, &receiver, [] { return 0; }, record("after it"));
    for (const Lane lane : {Lane::previews, Lane::applications, Lane::conversions}) {
        scheduler.inBackground<int>(lane, &receiver, [] { return 0; }, record("another lane"));
    }
    ASSERT_TRUE(waitUntil([&] { return done.size() == 3; })) << "the other lanes go on";
    // The order among the three lanes is not fixed, so all of them record the same text.
    EXPECT_EQ(done, (std::vector<std::string>(3, "another lane")));

    // Must be set before the test ends, or the blocked lane would never get to its second task.
    release = true;
    ASSERT_TRUE(waitUntil([&] { return done.size() == 5; }));
    EXPECT_EQ(done[3], "blocked");
    EXPECT_EQ(done[4], "after it") << "its own lane waited, in order";
}

TEST(QtSchedulerEndTest, FinishingGivesUpOnAStuckTaskWhichEndsLaterWithoutAWord) {
    test::testApplication();
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    bool reported = false;
    bool later = false;
    auto scheduler = std::make_unique<QtScheduler>();
    scheduler->inBackground<int>(
        Lane::previews, nullptr,
        [&] {
            while (!release) std::this_thread::sleep_for(1ms);
            ended = true;
            return 0;
        },
        [&](int) { reported = true; });
    bool quick = false;
    scheduler->inBackground<int>(Lane::memory, nullptr, [] { return 0; }, [&](int) { quick = true; });
    // Shows that a result without a receiver does arrive from a lane that is free, so the missing
    // report further down is due to the stuck task.
    ASSERT_TRUE(waitUntil([&] { return quick; }));

    EXPECT_FALSE(scheduler->finish(50ms)) << "a lane is stuck";
    scheduler->inBackground<int>(Lane::memory, nullptr, [] { return 0; }, [&](int) { later = true; });
    // Has to return although the task is still stuck, since the flag that frees it is set
    // afterwards. After finish() has given up, going must not wait for the lane.
    scheduler.reset();
    // The stuck task ends after the scheduler has gone; its result goes nowhere.
    release = true;
    // The task refers to local variables of this test, so the test may not return before the task
    // is through with them.
    ASSERT_TRUE(waitUntil([&] { return ended.load(); }));
    // Gives a result that was wrongly posted the time to arrive before the check.
    std::this_thread::sleep_for(10ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
    EXPECT_FALSE(later) << "no work is taken once the scheduler finishes";
}

TEST(QtSchedulerEndTest, FinishingWaitsForWorkThatEnds) {
    test::testApplication();
    QtScheduler scheduler;
    std::atomic<bool> ran{false};
    scheduler.inBackground<int>(
        Lane::applications, nullptr,
        [&] {
            std::this_thread::sleep_for(20ms);
            ran = true;
            return 0;
        },
        [](int) {});
    // The limit is far above the 20 ms the work takes, so finish() returns true because the work
    // ended and not because time ran out.
    EXPECT_TRUE(scheduler.finish(10'000ms));
    // Read with no further waiting: the work must be over when finish() returns.
    EXPECT_TRUE(ran);
}

TEST(QtSchedulerEndTest, GoingWithoutFinishingWaitsForTheWorkThatRuns) {
    // The work may use what its owner destroys right after the scheduler.
    test::testApplication();
    std::atomic<bool> started{false};
    std::atomic<bool> going{false};
    std::atomic<bool> ended{false};
    auto scheduler = std::make_unique<QtScheduler>();
    scheduler->inBackground<int>(
        Lane::memory, nullptr,
        [&] {
            started = true;
            // Still running once the scheduler goes, however late this thread gets there.
            while (!going) std::this_thread::yield();
            std::this_thread::sleep_for(50ms);
            ended = true;
            return 0;
        },
        [](int) {});
    // The work has to be running already, because work still in the queue would not show whether
    // the scheduler waits for it.
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));
    // Set before the scheduler goes, or its wait for the work would never end. The 50 ms that
    // follow in the task keep it running while the scheduler is being destroyed.
    going = true;
    scheduler.reset();
    EXPECT_TRUE(ended) << "the scheduler went while its work still ran";
}

} // namespace
} // namespace ostrel

/*
 * Exercises the scheduler against a running Qt event loop: delayed calls, work on the shared
 * background thread and work on a thread of its own. Work and report are separate closures, the
 * first run off the main thread and the second back on it, so the tests use waitUntil for reports
 * to arrive.
 */
#include "QtScheduler.h"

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
    auto sooner = scheduler.after(0ms, [&] { order.push_back(1); });
    cancelled.cancel();
    EXPECT_TRUE(order.empty()) << "never at once";
    // The cancelled call was asked for first, so had it run in its turn, 0 would lead the list and
    // the comparison below would fail. The 5 ms call was asked for before the last 0 ms one, so
    // the delay decides the order.
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(later.isPending());

    const auto before = std::chrono::system_clock::now();
    EXPECT_GE(scheduler.now().time_since_epoch(), std::chrono::duration_cast<Seconds>(before.time_since_epoch()) - 1s);
}

TEST_F(QtSchedulerTest, BackgroundWorkRunsOffTheMainThreadAndReportsOnIt) {
    QThread* worker = nullptr;
    QThread* reported = nullptr;
    int result = 0;
    QObject receiver;
    scheduler.inBackground<int>(
        &receiver,
        [&] {
            worker = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            reported = QThread::currentThread();
            result = value;
        });
    // A nonzero result is the sign that the report has run, so the work has to return something
    // other than 0.
    ASSERT_TRUE(waitUntil([&] { return result != 0; }));
    EXPECT_EQ(result, 42);
    EXPECT_NE(worker, QCoreApplication::instance()->thread());
    EXPECT_EQ(reported, QCoreApplication::instance()->thread());
}

TEST_F(QtSchedulerTest, AResultWhoseReceiverIsGoneIsDropped) {
    std::atomic<bool> release{false};
    std::atomic<bool> worked{false};
    bool reported = false;
    auto receiver = std::make_unique<QObject>();
    scheduler.inBackground<int>(
        receiver.get(),
        [&] {
            while (!release) std::this_thread::sleep_for(1ms);
            worked = true;
            return 1;
        },
        [&](int) { reported = true; });
    // The receiver goes while the work is still held in its loop, so no result can exist yet.
    // Releasing first would let the report win the race.
    receiver.reset();
    release = true;
    ASSERT_TRUE(waitUntil([&] { return worked.load(); }));
    // Background work runs in turn on one thread, so a marker posted after the result arrives after it.
    bool marker = false;
    scheduler.inBackground<int>(nullptr, [] { return 0; }, [&](int) { marker = true; });
    ASSERT_TRUE(waitUntil([&] { return marker; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}

TEST_F(QtSchedulerTest, WorkOnAThreadOfItsOwnRunsWhileTheBackgroundThreadIsBusy) {
    std::atomic<bool> release{false};
    bool backgroundDone = false;
    QObject receiver;
    // The background thread stays busy until the long work below has finished.
    scheduler.inBackground<int>(
        &receiver,
        [&] {
            while (!release) std::this_thread::sleep_for(1ms);
            return 0;
        },
        [&](int) { backgroundDone = true; });

    QThread* worker = nullptr;
    QThread* reported = nullptr;
    int result = 0;
    // The background work ends only when this report sets release. If both shared one thread, this
    // work would queue behind that loop and the wait below would run out.
    scheduler.onOwnThread<int>(
        &receiver,
        [&] {
            worker = QThread::currentThread();
            return 7;
        },
        [&](int value) {
            reported = QThread::currentThread();
            result = value;
            release = true;
        });
    ASSERT_TRUE(waitUntil([&] { return result != 0; }));
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(backgroundDone);
    EXPECT_NE(worker, QCoreApplication::instance()->thread());
    EXPECT_EQ(reported, QCoreApplication::instance()->thread());
    // The background closures refer to locals of this test, so they have to finish before it
    // returns.
    ASSERT_TRUE(waitUntil([&] { return backgroundDone; }));
}

} // namespace
} // namespace ostrel

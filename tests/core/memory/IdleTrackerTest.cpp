/*
 * Checks since when a process, or a group of processes, counts as idle, judged from CPU totals
 * recorded over time. The tests feed samples to record() in time order, then ask idleSince(),
 * which gives the last active date once the tracker, the process and its inactivity are each at
 * least an hour old. A process is known by its pid and start date together. Times are offsets into
 * one fixed day, so no result depends on the clock.
 */
#include "memory/IdleTracker.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Times of one day.
constexpr double day = 1'700'006'400;
// Whole seconds of this size are exact in a double, so the same time reached by different sums
// still compares equal, as the tests need.
Date at(int hour, int minute = 0, double second = 0) { return dateFromSeconds(day + hour * 3600.0 + minute * 60.0 + second); }
Date plus(Date date, double seconds) { return date + Seconds(seconds); }

ProcessCPU cpu(std::int32_t pid, double seconds, std::optional<Date> started = at(7)) { return {pid, started, seconds}; }
// The default start must match the one in cpu(), or the lookup would name another process. 07:00
// is two hours before the tracker begins, so the process's own age holds nothing back unless a
// test sets it.
ProcessID idOf(std::int32_t pid, std::optional<Date> started = at(7)) { return {pid, started}; }

class IdleTrackerTest : public ::testing::Test {
protected:
    // Watching from 09:00 means that there is no answer before 10:00.
    IdleTracker tracker{at(9)};
};

TEST_F(IdleTrackerTest, BackgroundRecordsOnlyKeepTheFirstSighting) {
    // The total grows by 12 CPU seconds over the hour, well past 2.0, but by only 1.0 from one
    // record to the next. Growth is measured from the start of a window that moves on, not from
    // the first sighting.
    for (int i = 0; i <= 12; ++i) tracker.record({cpu(1, 100.0 + i)}, plus(at(9), 300.0 * i));
    EXPECT_EQ(tracker.idleSince(idOf(1), at(9, 59, 59)), std::nullopt) << "the tracker is 3599 s old";
    EXPECT_EQ(tracker.idleSince(idOf(1), at(10)), at(9));
}

TEST_F(IdleTrackerTest, ActivityBetweenTwoRecordsMovesTheLastActiveDate) {
    double total = 100;
    for (Date t = at(9); t <= at(10, 45); t = plus(t, 300)) {
        // Only the step at 09:40 is above 2.0, so it alone counts as activity; the steps of 1.0
        // before and after it do not.
        total += t == at(9, 40) ? 2.5 : 1.0;
        tracker.record({cpu(1, total)}, t);
    }
    // 3599 s after 09:40; one second later the hour is full.
    EXPECT_EQ(tracker.idleSince(idOf(1), at(10, 39, 59)), std::nullopt);
    EXPECT_EQ(tracker.idleSince(idOf(1), at(10, 40)), at(9, 40));
    EXPECT_EQ(tracker.idleSince(idOf(1), at(10, 45)), at(9, 40));
}

TEST_F(IdleTrackerTest, MoreThanTwoCPUSecondsInAWindowIsActivity) {
    // Exactly 2.0 more than at the window's start is not activity, and does not restart the window.
    tracker.record({cpu(1, 50.0)}, at(10));
    tracker.record({cpu(1, 52.0)}, at(10, 0, 6));
    EXPECT_EQ(tracker.idleSince(idOf(1), at(11)), at(10));

    // 52.4 is 2.4 more than the window's start at 50.0: active at 10:00:08, and the window restarts
    // there, so 54.0 two seconds later is only 1.6 more.
    tracker.record({cpu(1, 52.4)}, at(10, 0, 8));
    tracker.record({cpu(1, 54.0)}, at(10, 0, 10));
    EXPECT_EQ(tracker.idleSince(idOf(1), at(11, 0, 7)), std::nullopt);
    EXPECT_EQ(tracker.idleSince(idOf(1), at(11, 0, 8)), at(10, 0, 8));

    // A fresh tracker has no earlier window, so 52.01 is judged against 50.0 alone: 2.01 is just
    // enough.
    IdleTracker other(at(9));
    other.record({cpu(1, 50.0)}, at(10));
    other.record({cpu(1, 52.01)}, at(10, 0, 6));
    EXPECT_EQ(other.idleSince(idOf(1), at(11, 0, 6)), at(10, 0, 6));
}

TEST_F(IdleTrackerTest, SlowSteadyUseRestartsTheWindowAndCanBeIdle) {
    // Records every 2 s and 1.5 CPU seconds per 270 s: no window ever sees more than 2.0.
    for (double s = 0; s <= 5400; s += 2) tracker.record({cpu(1, 100.0 + 1.5 * s / 270.0)}, plus(at(9), s));
    // The total has grown by 30 CPU seconds in 90 minutes, yet the date is still that of the first
    // record.
    EXPECT_EQ(tracker.idleSince(idOf(1), at(10, 30)), at(9));
}

TEST_F(IdleTrackerTest, RecordsOutOfOrder) {
    tracker.record({cpu(1, 50.0)}, at(10));
    // Both samples would show if they were applied: 90.0 is 40 more than 50.0, and process 2 is
    // new.
    tracker.record({cpu(1, 90.0), cpu(2, 10.0)}, at(9, 59));
    EXPECT_EQ(tracker.trackedCount(), 1u) << "an earlier record adds nothing";
    EXPECT_EQ(tracker.idleSince(idOf(1), at(11)), at(10)) << "and marks nothing active";

    tracker.record({cpu(1, 50.5), cpu(2, 10.0)}, at(10));
    EXPECT_EQ(tracker.trackedCount(), 2u) << "a record at the same time is applied";
}

TEST_F(IdleTrackerTest, ACPUTotalThatGoesDownRestartsTheWindowOnly) {
    tracker.record({cpu(1, 50.0)}, at(10));
    tracker.record({cpu(1, 10.0)}, at(10, 1));
    EXPECT_EQ(tracker.idleSince(idOf(1), at(11)), at(10)) << "the last-active date stays";
    // Measured from the new start at 10.0, 11.5 is 1.5 more and still quiet. Only 12.5 passes the
    // limit, which makes 10:03 the active time.
    tracker.record({cpu(1, 11.5)}, at(10, 2));
    tracker.record({cpu(1, 12.5)}, at(10, 3));
    EXPECT_EQ(tracker.idleSince(idOf(1), at(11, 2, 59)), std::nullopt) << "12.5 is 2.5 more than the new start";
    EXPECT_EQ(tracker.idleSince(idOf(1), at(11, 3)), at(10, 3));
}

TEST_F(IdleTrackerTest, SamplesOfOneProcessInOneRecordAreEachJudgedAgainstThePreviousEntry) {
    tracker.record({cpu(1, 50.0), cpu(2, 50.0)}, at(10));
    // Each sample is compared with the 50.0 recorded at 10:00. If 50.5 were compared with the 53.0
    // before it, process 1 would look like a total going down and keep 10:01 as its active date.
    tracker.record({cpu(1, 53.0), cpu(1, 50.5), cpu(2, 50.5), cpu(2, 53.0)}, at(10, 1));
    EXPECT_EQ(tracker.idleSince(idOf(1), at(11)), at(10)) << "the later, quiet sample wins";
    EXPECT_EQ(tracker.idleSince(idOf(2), at(11, 1)), at(10, 1)) << "the later, busy sample wins";
}

TEST_F(IdleTrackerTest, AProcessFirstSeenLateIsActiveThen) {
    // With no earlier total to compare, the 500 CPU seconds say nothing about when they were used,
    // so the sighting itself is the active date.
    tracker.record({cpu(1, 500.0)}, at(10, 30));
    EXPECT_EQ(tracker.idleSince(idOf(1), at(11, 29, 59)), std::nullopt);
    EXPECT_EQ(tracker.idleSince(idOf(1), at(11, 30)), at(10, 30));
}

TEST_F(IdleTrackerTest, AYoungProcessIsNeverIdle) {
    // A start after the record, as after the clock was set back.
    tracker.record({cpu(1, 5.0, at(12))}, at(9));
    // The tracker and the inactivity are nearly four hours old by now; only the process's own age,
    // 3599 s, holds the answer back.
    EXPECT_EQ(tracker.idleSince(idOf(1, at(12)), at(12, 59, 59)), std::nullopt);
    EXPECT_EQ(tracker.idleSince(idOf(1, at(12)), at(13)), at(9));
}

TEST_F(IdleTrackerTest, ProcessesWithoutAStartAreNeverTracked) {
    tracker.record({cpu(1, 5.0), cpu(2, 5.0, std::nullopt)}, at(9));
    EXPECT_EQ(tracker.trackedCount(), 1u);
    EXPECT_EQ(tracker.idleSince(idOf(2, std::nullopt), at(12)), std::nullopt);
    const std::vector<ProcessID> alone{idOf(1)};
    // One member without an answer leaves the whole group without one, although process 1 alone is
    // idle since 09:00.
    const std::vector<ProcessID> withUnknown{idOf(1), idOf(2, std::nullopt)};
    EXPECT_EQ(tracker.idleSince(alone, at(12)), at(9));
    EXPECT_EQ(tracker.idleSince(withUnknown, at(12)), std::nullopt);
}

TEST_F(IdleTrackerTest, AReusedProcessIDIsAnotherProcess) {
    tracker.record({cpu(500, 5.0, at(8)), cpu(500, 1.0, at(9, 30))}, at(10));
    EXPECT_EQ(tracker.trackedCount(), 2u);
    // This record holds only the process started at 09:30, and the entry of the one started at
    // 08:00 is dropped.
    tracker.record({cpu(500, 1.0, at(9, 30))}, at(10, 5));
    EXPECT_EQ(tracker.trackedCount(), 1u);
    EXPECT_EQ(tracker.idleSince(idOf(500, at(8)), at(11, 10)), std::nullopt) << "the older one is gone";
    EXPECT_EQ(tracker.idleSince(idOf(500, at(9, 30)), at(11, 10)), at(10));
}

TEST_F(IdleTrackerTest, AGroupIsIdleSinceItsLatestActivity) {
    EXPECT_EQ(tracker.idleSince(std::vector<ProcessID>{}, at(12)), std::nullopt);
    tracker.record({cpu(1, 10.0), cpu(2, 10.0), cpu(3, 10.0)}, at(9, 10));
    tracker.record({cpu(1, 10.0), cpu(2, 13.0), cpu(3, 10.0)}, at(9, 40));
    tracker.record({cpu(1, 10.0), cpu(2, 13.0), cpu(3, 13.0)}, at(10, 30));
    const std::vector<ProcessID> two{idOf(1), idOf(2)};
    const std::vector<ProcessID> three{idOf(1), idOf(2), idOf(3)};
    EXPECT_EQ(tracker.idleSince(two, at(11)), at(9, 40));
    // Process 3 used 3.0 CPU seconds up to 10:30, only half an hour ago, which is enough to keep
    // the group from being idle.
    EXPECT_EQ(tracker.idleSince(three, at(11)), std::nullopt);
}

TEST_F(IdleTrackerTest, AnHourExactlyCountsForEachAge) {
    // The tracker, the process and its inactivity all turn 3600 s old at 10:00:00.
    tracker.record({cpu(1, 1.0, at(9))}, at(9));
    EXPECT_EQ(tracker.idleSince(idOf(1, at(9)), at(9, 59, 59)), std::nullopt);
    EXPECT_EQ(tracker.idleSince(idOf(1, at(9)), at(10)), at(9));
    EXPECT_EQ(tracker.watchingSince(), at(9));
}

} // namespace
} // namespace ostrel

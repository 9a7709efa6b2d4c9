/*
 * Sorts store errors into kinds of notice and checks how often a notice of the same kind is shown.
 * The sorting is a plain table run through kindOf. The timing test keeps one FailureNotices over a
 * fake notifier and a manual clock, so its steps build on each other: every expected size counts
 * the notices shown so far.
 */
#include "notices/FailureNotices.h"

#include "FakeNotifier.h"
#include "ManualScheduler.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

namespace ostrel {
namespace {

using Kind = FailureNotices::Kind;
using namespace std::chrono_literals;

TEST(FailureNoticesTest, StoreErrorsAreSortedByWhatTheUserCanDoAboutThem) {
    // SQLite keeps the primary result code in the low byte of an extended one: 8 | (6 << 8) is
    // 1544, whose low byte is 8 again, so it sorts like the plain 8.
    const std::pair<StoreError, Kind> cases[] = {
        {StoreError{13, "SQLite 13: database or disk is full"}, Kind::diskFull},
        {StoreError{std::nullopt, "cannot write", ENOSPC}, Kind::diskFull},
        {StoreError{std::nullopt, "cannot write", EDQUOT}, Kind::diskFull},
        {StoreError{8, "SQLite 8: attempt to write a readonly database"}, Kind::readOnly},
        {StoreError{8 | (6 << 8), "SQLite 1544: readonly, moved"}, Kind::readOnly},
        {StoreError{std::nullopt, "cannot create", EROFS}, Kind::readOnly},
        {StoreError{std::nullopt, "cannot create", EACCES}, Kind::readOnly},
        // An I/O error tells no more than its cause, when there is one.
        {StoreError{10, "SQLite 10: disk I/O error", ENOSPC}, Kind::diskFull},
        {StoreError{10, "SQLite 10: disk I/O error"}, Kind::otherSave},
        {StoreError{5, "SQLite 5: database is locked"}, Kind::otherSave},
        {StoreError{std::nullopt, "cannot create", ENOTDIR}, Kind::otherSave},
    };
    for (const auto& [error, kind] : cases) EXPECT_EQ(FailureNotices::kindOf(error), kind) << error.description;
}

TEST(FailureNoticesTest, EachKindOfSaveFailureIsNotifiedOnceAnHour) {
    FakeNotifier notifier;
    ManualScheduler clock;
    FailureNotices notices(notifier, clock, "/home/someone/.local/share/Ostrel");
    const StoreError full{13, "SQLite 13: database or disk is full"};
    const StoreError readOnly{std::nullopt, "cannot create", EROFS};

    // Two failures of one kind at the same instant give one notice; the read-only failure has an
    // hour of its own, which makes two.
    notices.saveFailed(full);
    notices.saveFailed(full);
    notices.saveFailed(readOnly);
    ASSERT_EQ(notifier.shown.size(), 2u);
    EXPECT_EQ(notifier.shown[0].second, "The disk is full. New copies are not kept until there is space again.");
    EXPECT_EQ(notifier.shown[1].second,
              "The history in /home/someone/.local/share/Ostrel cannot be written to. New copies are not kept.");

    // After 59 minutes the kind is still held back; one minute more makes exactly 60, and that
    // already counts as the full hour.
    clock.advance(59min);
    notices.saveFailed(full);
    EXPECT_EQ(notifier.shown.size(), 2u);
    clock.advance(1min);
    notices.saveFailed(full);
    EXPECT_EQ(notifier.shown.size(), 3u);

    // A clock set back does not silence the notices until it has caught up again.
    clock.setWallClock(clock.now() - std::chrono::hours(24 * 365));
    // The last disk-full notice now lies a year in the future, yet this one must show.
    notices.saveFailed(full);
    EXPECT_EQ(notifier.shown.size(), 4u);

    // What the user chose and did not get is told every time.
    notices.contentMissing("report.pdf");
    // Both calls show: 4 + 2 = 6.
    notices.contentMissing("report.pdf");
    EXPECT_EQ(notifier.shown.size(), 6u);
}

} // namespace
} // namespace ostrel

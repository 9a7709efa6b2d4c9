// The upkeep of the history: the retention period, the size limit and the orphan blob files, at
// launch, every hour and after a change of the watched preferences.

#include "AppDelegateFixture.h"
#include "clip/ClipStore.h"
#include "clip/SQLiteDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

constexpr Seconds day{86'400};
constexpr Seconds hour{3'600};

// Fills the data folder before the delegate launches, so that the launch pass meets entries of
// chosen age, size and pinning.
class AppDelegateMaintenanceTest : public AppDelegateTest {
protected:
    // Entries stored before launch, last copied `age` before the test's start.
    struct Seed {
        std::string title;
        Seconds age;
        bool pinned = false;
        // Replaces the size the store worked out; without a value that size stays.
        std::optional<std::int64_t> byteSize;
    };

    // Works in two steps: the store inserts the entries, then SQL overwrites the sizes. Call it
    // before launch(), while the delegate is not yet working on the same files.
    void seed(const std::vector<Seed>& seeds) {
        {
            // The inner block closes this store before the database is opened a second time below.
            ClipStore store(dataFolder());
            for (const Seed& s : seeds) {
                // Ages count back from the manual clock, so they stay exact however long the test
                // really runs.
                const ClipID id = store.insert(ClipSnapshot{{textItem(s.title)}}, SourceApp{}, scheduler.now() - s.age).id;
                ASSERT_NE(id, 0) << s.title;
                if (s.pinned) store.setPinned(id, true);
            }
        }
        SQLiteDatabase db((dataFolder() / "history.sqlite").string());
        for (const Seed& s : seeds) {
            if (!s.byteSize) continue;
            // Rows are found by title, so the seeds of one test need different titles, and titles
            // without a single quote.
            db.execute("UPDATE items SET byte_size = " + std::to_string(*s.byteSize) + " WHERE title = '" + s.title +
                       "'");
        }
    }

    std::set<std::string> titles() {
        // Lets removals already asked for finish, so the list read next is the one after the pass.
        drainStore();
        std::set<std::string> result;
        for (const ClipItem& item : storedItems()) result.insert(item.title);
        return result;
    }
};

TEST_F(AppDelegateMaintenanceTest, EntriesOlderThanTheRetentionGoAtLaunchHourlyAndWhenItShrinks) {
    // The third entry is 23 h 1 min 30 s old. After 59 minutes it is 24 h 30 s old, past the
    // one-day limit but still listed because no pass has run; the pass at 60 minutes removes it.
    seed({{"8 days", 8 * day, false, std::nullopt},
          {"6 days", 6 * day, false, std::nullopt},
          {"23 hours", 23 * hour + Seconds(90), false, std::nullopt},
          {"pinned, a month", 30 * day, true, std::nullopt}});
    // Set before launch, so the launch pass already works with seven days and takes only the entry
    // of eight.
    preferences.setRetentionDays(7);
    launch();
    EXPECT_EQ(titles(), (std::set<std::string>{"6 days", "23 hours", "pinned, a month"}));
    EXPECT_EQ(delegate.status().stats().itemCount, 3) << "the statistics follow each pass";
    EXPECT_EQ(delegate.status().stats().pinnedCount, 1);

    preferences.setRetentionDays(1);
    // Delivers the preference change without moving the clock, which shows that the pass does not
    // wait for the hour.
    scheduler.runDue();
    EXPECT_EQ(titles(), (std::set<std::string>{"23 hours", "pinned, a month"})) << "at once, not an hour later";
    EXPECT_EQ(delegate.status().stats().itemCount, 2);

    // A stored retention below one day keeps one day rather than emptying the history.
    for (const int days : {0, -3}) {
        preferences.setRetentionDays(days);
        scheduler.runDue();
        EXPECT_EQ(titles(), (std::set<std::string>{"23 hours", "pinned, a month"})) << days;
    }

    // The 23-hour-old entry passes the day within the hour; the hourly pass takes it.
    scheduler.advance(59min);
    EXPECT_EQ(titles().size(), 2u) << "no pass before the hour";
    scheduler.advance(1min);
    EXPECT_EQ(titles(), (std::set<std::string>{"pinned, a month"}));
    // Five more hourly passes leave the month-old entry alone, because it is pinned.
    scheduler.advance(std::chrono::hours(5));
    EXPECT_EQ(titles(), (std::set<std::string>{"pinned, a month"}));
}

TEST_F(AppDelegateMaintenanceTest, TheHistoryIsKeptWithinTwoGibibytesNewestAndPinnedFirst) {
    constexpr std::int64_t gib = 1'073'741'824;
    // The sizes are only numbers in the rows, so no gigabytes are written. The pinned entry is the
    // oldest of all and still stays, so age alone does not decide.
    seed({{"pinned, oldest", 40min, true, gib},
          {"oldest", 30min, false, 1},
          {"middle", 20min, false, 100},
          {"newest", 10min, false, gib - 100}});
    launch();
    // Pinned, newest and middle make exactly 2 GiB, which fits; the oldest byte goes over.
    EXPECT_EQ(titles(), (std::set<std::string>{"pinned, oldest", "newest", "middle"}));
    EXPECT_EQ(delegate.status().stats().byteSize, 2 * gib);
}

TEST_F(AppDelegateMaintenanceTest, PinnedEntriesThatFillTheHistoryAreToldOnceADay) {
    constexpr std::int64_t gib = 1'073'741'824;
    // The pinned entries come to 2 GiB and one byte. The unpinned entry goes, both pinned ones
    // stay although they exceed the limit, and the notice is due.
    seed({{"pinned, large", 40min, true, 2 * gib}, {"pinned, one byte over", 30min, true, 1}, {"unpinned", 20min, false, std::nullopt}});
    launch();
    EXPECT_EQ(titles(), (std::set<std::string>{"pinned, large", "pinned, one byte over"})) << "the rule holds";
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first, "Pinned entries fill the history");
    EXPECT_NE(notifier.shown[0].second.indexOf("new copies are not kept"), -1) << notifier.shown[0].second.toStdString();

    // Every hourly pass removes the new copies again, but the notice waits a day.
    for (int hours = 1; hours < 24; ++hours) {
        copy({textItem("copy " + std::to_string(hours))});
        // The copy has to be in the store before the clock moves, or the hourly pass would have
        // nothing new to remove.
        drainStore();
        scheduler.advance(std::chrono::hours(1));
        EXPECT_EQ(titles().size(), 2u) << hours;
    }
    // 23 hours have passed since the launch notice; the next hour completes the day.
    EXPECT_EQ(notifier.shown.size(), 1u);
    scheduler.advance(std::chrono::hours(1));
    drainStore();
    EXPECT_EQ(notifier.shown.size(), 2u) << "a day later";
}

TEST_F(AppDelegateMaintenanceTest, PinnedEntriesWithinTheLimitAreNotTold) {
    constexpr std::int64_t gib = 1'073'741'824;
    // Exactly 2 GiB of pinned entries is not over the limit, so there is no notice, but no room is
    // left for the unpinned entry either.
    seed({{"pinned, exactly the limit", 40min, true, 2 * gib}, {"unpinned", 20min, false, std::nullopt}});
    launch();
    drainStore();
    EXPECT_EQ(titles(), std::set<std::string>{"pinned, exactly the limit"});
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(AppDelegateMaintenanceTest, OrphanBlobFilesAreRemovedOnlyByTheLaunchPass) {
    seed({{"kept", 1min, false, std::nullopt}});
    const auto blobs = dataFolder() / "blobs";
    std::ofstream(blobs / "named-by-nothing-before.bin") << "orphan";
    launch();
    drainStore();
    EXPECT_FALSE(std::filesystem::exists(blobs / "named-by-nothing-before.bin"));

    // Written after the launch pass. The hourly pass and a preference change follow, and neither
    // may take it.
    std::ofstream(blobs / "named-by-nothing-after.bin") << "orphan";
    scheduler.advance(std::chrono::hours(1));
    preferences.setPaused(true);
    scheduler.runDue();
    // Reading the titles also drains the store, so the file is checked after the work of both
    // passes has been answered.
    EXPECT_EQ(titles(), std::set<std::string>{"kept"});
    EXPECT_TRUE(std::filesystem::exists(blobs / "named-by-nothing-after.bin"));
}

} // namespace
} // namespace ostrel::test

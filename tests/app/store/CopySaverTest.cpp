#include "store/CopySaver.h"

#include "FakeNotifier.h"
#include "ManualScheduler.h"
#include "TemporaryDirectory.h"
#include "TestApplication.h"
#include "WaitUntil.h"
#include "clip/PasteboardType.h"
#include "clip/SQLiteDatabase.h"
#include "notices/FailureNotices.h"
#include "store/ClipStoreActor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// A copy whose title is `title`, with `padding` more bytes in a second representation.
ClipSnapshot copyOf(const std::string& title, std::size_t padding = 0) {
    ClipPasteboardItem item{ClipRepresentation{std::string(PasteboardType::plainText), toBytes(title)}};
    if (padding > 0) item.push_back(ClipRepresentation{std::string(PasteboardType::rtf), Bytes(padding, 'r')});
    return ClipSnapshot{{item}};
}

// The saver over a real history whose store waits only briefly for a lock, and a second connection
// that plays another program holding the history's write lock.
class CopySaverTest : public ::testing::Test {
protected:
    CopySaverTest() {
        test::testApplication();
        other.execute("PRAGMA journal_mode = WAL");
    }

    void lock() { other.execute("BEGIN IMMEDIATE"); }
    void unlock() { other.execute("ROLLBACK"); }

    Date at(int second) const { return start + std::chrono::seconds(second); }

    // The titles in the history, the last copied first.
    std::vector<std::string> stored() {
        std::vector<std::string> titles;
        auto rows = other.prepare("SELECT title FROM items ORDER BY last_at DESC");
        while (rows.step()) titles.push_back(*rows.row().text(0));
        return titles;
    }

    // Runs the scheduled retry and waits for the store's answer to it.
    void retry() {
        scheduler.advance(CopySaver::retryDelay);
        ASSERT_TRUE(waitUntil([&] { return scheduler.waitingCalls() == 1 || saver.keptCount() == 0; }));
    }

    test::TemporaryDirectory dir;
    ClipStoreActor actor{std::make_unique<ClipStore>(dir.path(), BlobFolder::writeAtomically, LockWait{.limit = 20ms})};
    SQLiteDatabase other{(dir / "history.sqlite").string()};
    ManualScheduler scheduler;
    FakeNotifier notifier;
    FailureNotices notices{notifier, scheduler, dir.path()};
    QObject receiver;
    int saved = 0;
    CopySaver saver{actor, scheduler, notices, &receiver, [this] { ++saved; }};
    Date start = scheduler.now();
};

TEST_F(CopySaverTest, CopiesMadeWhileAnotherProgramHoldsTheLockAreStoredInOrderOnceItGoes) {
    lock();
    saver.save(copyOf("first"), std::nullopt, at(0));
    ASSERT_TRUE(waitUntil([&] { return saver.keptCount() == 1; }));
    saver.save(copyOf("second"), std::nullopt, at(1));
    saver.save(copyOf("third"), std::nullopt, at(2));
    EXPECT_EQ(saver.keptCount(), 3u);

    // Still locked at the first retry: everything is kept for the next.
    retry();
    EXPECT_EQ(saver.keptCount(), 3u);
    EXPECT_TRUE(stored().empty());

    unlock();
    retry();
    ASSERT_TRUE(waitUntil([&] { return saver.keptCount() == 0 && saved == 3; }));
    EXPECT_EQ(stored(), (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_TRUE(notifier.shown.empty()) << "nothing was lost, so nothing is told";

    // With nothing kept, the next copy goes straight to the store.
    saver.save(copyOf("fourth"), std::nullopt, at(3));
    ASSERT_TRUE(waitUntil([&] { return saved == 4; }));
    EXPECT_EQ(stored().front(), "fourth");
    EXPECT_EQ(scheduler.waitingCalls(), 0u);
}

TEST_F(CopySaverTest, PastWhatItKeepsTheOldestCopyIsGivenUpAndTold) {
    struct Case {
        const char* name;
        std::size_t copies;
        std::size_t padding;
    };
    const std::size_t quarter = CopySaver::keptBytes / 4;
    const Case cases[] = {
        {"one copy more than it keeps", CopySaver::keptCopies + 1, 0},
        {"copies of more bytes than it keeps", 4, quarter + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ", copy ";
        notifier.shown.clear();
        // Past the quiet period of the case before.
        scheduler.advance(FailureNotices::quietPeriod);
        const int first = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(scheduler.now() - start).count());
        const std::size_t before = stored().size();
        lock();
        saver.save(copyOf(name + "0", c.padding), std::nullopt, at(first));
        ASSERT_TRUE(waitUntil([&] { return saver.keptCount() == 1; }));
        for (std::size_t i = 1; i < c.copies; ++i) {
            saver.save(copyOf(name + std::to_string(i), c.padding), std::nullopt, at(first + static_cast<int>(i)));
        }
        EXPECT_EQ(saver.keptCount(), c.copies - 1);
        ASSERT_EQ(notifier.shown.size(), 1u);
        EXPECT_EQ(notifier.shown[0].first, "Ostrel could not save a copy");

        unlock();
        retry();
        ASSERT_TRUE(waitUntil([&] { return saver.keptCount() == 0; }, 60s));
        const auto titles = stored();
        EXPECT_EQ(titles.size(), before + c.copies - 1);
        EXPECT_EQ(titles.front(), name + std::to_string(c.copies - 1));
        EXPECT_EQ(titles[c.copies - 2], name + "1") << "the oldest copy was the one given up";
    }
}

} // namespace
} // namespace ostrel

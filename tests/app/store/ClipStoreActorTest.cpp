/*
 * Exercises an actor that runs store calls one after another on its own worker thread and hands
 * each result back through the main thread's event loop. The tests control both ends: a blocking
 * call holds the worker so that later calls pile up behind it, and waiting with waitUntil lets
 * posted results be delivered. Between those two points they destroy receivers or the actor
 * itself, hold the database lock, or make the opening of the store fail. Callbacks write to locals
 * of the test, so a test waits for its results, or shows that they were dropped, before those
 * locals go.
 */
#include "store/ClipStoreActor.h"

#include "TemporaryDirectory.h"
#include "TestApplication.h"
#include "WaitUntil.h"
#include "clip/PasteboardType.h"
#include "clip/SQLiteDatabase.h"
#include "clip/SQLiteError.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

QCoreApplication& application() { return test::testApplication(); }

// Equal texts give equal snapshots, which the read-back comparison with text("one") relies on.
ClipSnapshot text(std::string_view plain) {
    return ClipSnapshot{{{ClipRepresentation{std::string(PasteboardType::plainText), toBytes(plain)}}}};
}

class ClipStoreActorTest : public ::testing::Test {
protected:
    ClipStoreActorTest() {
        // The application has to exist before results can be delivered through its event loop.
        application();
        actor = std::make_unique<ClipStoreActor>(std::make_unique<ClipStore>(dir.path()));
    }

    // Keeps the worker busy until the returned promise is fulfilled.
    std::shared_ptr<std::promise<void>> blockWorker() {
        auto release = std::make_shared<std::promise<void>>();
        // A shared future can be copied along with the function that holds it, which a plain
        // future cannot. If a test ends early, destroying the promise also makes the future ready,
        // so the worker is not left waiting when the fixture joins it.
        auto released = release->get_future().share();
        actor->run(nullptr, [released](ClipStore&) { released.wait(); }, StoreCallback<void>{});
        return release;
    }

    // Delivers everything already queued: a marker call's result comes after all earlier ones.
    void drain() {
        bool done = false;
        actor->stats(nullptr, [&](StoreResult<StoreStats>) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    test::TemporaryDirectory dir;
    QObject receiver;
    // Declared last and so destroyed first: the worker is joined while the receiver and the folder
    // still exist.
    std::unique_ptr<ClipStoreActor> actor;
};

// The calls are all queued before any result is handled, so the log shows the order in which the
// worker took them: two items are listed, one is trashed, the count drops to 1, and the restore
// brings one back before its snapshot is read.
TEST_F(ClipStoreActorTest, CallsRunOnTheWorkerInOrderAndResultsArriveOnTheMainThread) {
    std::vector<std::string> log;
    std::thread::id workerThread;
    bool onMainThread = true;
    const auto note = [&](std::string entry) {
        // Once false it stays false, so a single callback on another thread is enough to fail the
        // test.
        onMainThread = onMainThread && QThread::currentThread() == application().thread();
        log.push_back(std::move(entry));
    };

    ClipID first = 0;
    actor->insert(text("one"), std::nullopt, dateFromSeconds(1), &receiver, [&](StoreResult<InsertResult> r) {
        ASSERT_TRUE(r.ok());
        first = r.value().id;
        note("insert one");
    });
    actor->insert(text("two"), SourceApp{"org.a.A", "Alpha"}, dateFromSeconds(2), &receiver,
                  [&](StoreResult<InsertResult> r) { note(r.ok() ? "insert two" : "insert two failed"); });
    actor->items("", ClipFilter::all, 2000, &receiver, [&](StoreResult<std::vector<ClipItem>> r) {
        note("items " + std::to_string(r.ok() ? r.value().size() : 0));
    });
    // The IDs are written out because no earlier result has arrived yet when this call is queued.
    // The first insert is later checked to have got ID 1, and the log entry "trash 1" shows the
    // batch number that the restore below passes.
    actor->run(
        &receiver, [&](ClipStore& store) { workerThread = std::this_thread::get_id(); return store.trash({1}, {}); },
        [&](StoreResult<TrashBatch> r) { note("trash " + std::to_string(r.ok() ? r.value() : -1)); });
    actor->stats(&receiver, [&](StoreResult<StoreStats> r) {
        note("stats " + std::to_string(r.ok() ? r.value().itemCount : -1));
    });
    actor->restore(1, &receiver, [&](StoreResult<std::vector<ClipID>> r) {
        note("restore " + std::to_string(r.ok() ? r.value().size() : 0));
    });
    actor->snapshot(1, &receiver, [&](StoreResult<ClipSnapshot> r) {
        note(r.ok() && r.value() == text("one") ? "snapshot one" : "snapshot wrong");
    });

    // The callbacks hold references to the locals above, so all seven have to arrive before
    // anything is compared.
    ASSERT_TRUE(waitUntil([&] { return log.size() == 7; }));
    EXPECT_EQ(log, (std::vector<std::string>{"insert one", "insert two", "items 2", "trash 1", "stats 1",
                                             "restore 1", "snapshot one"}));
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(onMainThread);
    // A default ID belongs to no thread, so this shows that the function ran at all; the next
    // check shows that it ran elsewhere.
    EXPECT_NE(workerThread, std::thread::id());
    EXPECT_NE(workerThread, std::this_thread::get_id());
}

TEST_F(ClipStoreActorTest, TheMainThreadNeverWaitsForTheStore) {
    auto release = blockWorker();
    bool answered = false;
    const auto started = std::chrono::steady_clock::now();
    actor->insert(text("queued"), std::nullopt, dateFromSeconds(1), &receiver,
                  [&](StoreResult<InsertResult> r) { answered = r.ok(); });
    actor->stats(&receiver, [](StoreResult<StoreStats>) {});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "the calls returned while the worker was busy";
    // Gives a result the chance to arrive. None can, since the worker is still held by the
    // blocking call.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);

    release->set_value();
    EXPECT_TRUE(waitUntil([&] { return answered; }));
}

TEST_F(ClipStoreActorTest, AResultWhoseReceiverIsGoneIsDroppedButTheCallStillRuns) {
    auto release = blockWorker();
    auto shortLived = std::make_unique<QObject>();
    bool called = false;
    actor->insert(text("stored anyway"), std::nullopt, dateFromSeconds(1), shortLived.get(),
                  [&](StoreResult<InsertResult>) { called = true; });
    // The receiver goes while its insert is still queued behind the blocked worker, so the call
    // has not started yet.
    shortLived.reset();
    release->set_value();
    // Without this the check below could pass merely because the result was not due yet.
    drain();
    EXPECT_FALSE(called);

    // Starts at -1 so that a count of 0 is told apart from no answer.
    std::int64_t count = -1;
    actor->stats(&receiver, [&](StoreResult<StoreStats> r) { count = r.value().itemCount; });
    ASSERT_TRUE(waitUntil([&] { return count >= 0; }));
    EXPECT_EQ(count, 1);
}

TEST_F(ClipStoreActorTest, AReceiverDestroyedAfterTheResultWasPostedGetsNothing) {
    auto shortLived = std::make_unique<QObject>();
    bool called = false;
    actor->run(shortLived.get(), [](ClipStore&) {}, [&](StoreResult<void>) { called = true; });
    // The worker takes the calls in turn and posts each result before it starts the next: once the
    // next call runs, the first result waits in the event queue, not yet delivered.
    std::promise<void> next;
    actor->run(nullptr, [&](ClipStore&) { next.set_value(); }, {});
    // Blocks without handling events, so the first result stays undelivered. Waiting with
    // waitUntil here would deliver it before the receiver is gone.
    next.get_future().wait();
    shortLived.reset();
    drain();
    EXPECT_FALSE(called);
}

TEST_F(ClipStoreActorTest, StoreFailuresArriveAsErrors) {
    // A store that waits only briefly for the lock held below.
    actor = std::make_unique<ClipStoreActor>(
        std::make_unique<ClipStore>(dir.path(), BlobFolder::writeAtomically, LockWait{.limit = 20ms}));
    SQLiteDatabase other((dir / "history.sqlite").string());
    // Takes the write lock at once rather than at the first write, so the insert below meets it.
    other.execute("BEGIN IMMEDIATE");
    std::optional<StoreError> error;
    // An unexpected success is turned into an empty error: the wait still ends, and the check of
    // the code fails instead.
    actor->insert(text("locked out"), std::nullopt, dateFromSeconds(1), &receiver,
                  [&](StoreResult<InsertResult> r) { error = r.ok() ? StoreError{} : r.error(); });
    ASSERT_TRUE(waitUntil([&] { return error.has_value(); }));
    // 5 is SQLITE_BUSY.
    EXPECT_EQ(error->sqliteCode, 5);
    EXPECT_EQ(error->description, "SQLite 5: database is locked");
    other.execute("ROLLBACK");

    std::optional<StoreError> thrown;
    // An exception that does not come from SQLite carries no code, only its message.
    actor->run(
        &receiver, [](ClipStore&) -> int { throw std::runtime_error("plain failure"); },
        [&](StoreResult<int> r) { thrown = r.error(); });
    ASSERT_TRUE(waitUntil([&] { return thrown.has_value(); }));
    EXPECT_EQ(*thrown, (StoreError{std::nullopt, "plain failure"}));
}

TEST_F(ClipStoreActorTest, AStoreThatFailedToOpenFailsEveryCallWithThatError) {
    // A regular file stands where a parent folder would have to be, so the store's folder cannot
    // be created.
    std::ofstream(dir / "a-file") << "x";
    const auto folder = dir / "a-file" / "Ostrel";
    ClipStoreActor failed([folder] { return std::make_unique<ClipStore>(folder); });

    std::optional<StoreResult<void>> opened;
    std::optional<StoreResult<StoreStats>> stats;
    failed.opened(&receiver, [&](StoreResult<void> r) { opened = r; });
    failed.stats(&receiver, [&](StoreResult<StoreStats> r) { stats = r; });
    ASSERT_TRUE(waitUntil([&] { return opened && stats; }));
    ASSERT_FALSE(opened->ok());
    EXPECT_EQ(opened->error().sqliteCode, std::nullopt);
    EXPECT_NE(opened->error().description.find("a-file"), std::string::npos) << opened->error().description;
    ASSERT_FALSE(stats->ok());
    // The opening's error is kept and answers later calls unchanged.
    EXPECT_EQ(stats->error(), opened->error());
}

// Opening meets a lock another program holds beyond the store's own wait: a lock that goes in time
// costs nothing, one that stays, or another failure, is the opening's error.
TEST_F(ClipStoreActorTest, OpeningTriesAgainWhileAnotherProgramHoldsTheLock) {
    struct Case {
        const char* name;
        int failures;      // tries that fail before one opens
        int code;          // SQLite's result of a failing try
        // -1 where the number depends on timing; then only more than one try is asked for.
        int tries;         // tries made
        bool opens;
    };
    const Case cases[] = {
        {"a lock that goes after two tries", 2, SQLITE_BUSY, 3, true},
        {"a locked table", 1, SQLITE_LOCKED, 2, true},
        {"a lock that stays beyond the limit", 1'000'000, SQLITE_BUSY, -1, false},
        {"a damaged database", 1, SQLITE_CORRUPT, 1, false},
    };
    for (const Case& c : cases) {
        test::TemporaryDirectory folder;
        // The opener counts on the worker while the test reads here. Being declared before the
        // actor, the counter also outlives the worker.
        std::atomic<int> tries = 0;
        // Cases that open get an hour, so a slow machine cannot run out of time. The others get 50
        // ms, far too short to use up a million failures with a pause of 1 ms after each.
        ClipStoreActor opening(
            [&, path = folder.path()] {
                // With failures at 2, tries 1 and 2 throw and try 3 opens the store, which makes 3
                // tries.
                if (++tries <= c.failures) throw SQLiteError(c.code, "refused");
                return std::make_unique<ClipStore>(path);
            },
            nullptr, StoreOpeningRetry{.limit = c.opens ? 1h : 50ms, .pause = 1ms});
        std::optional<StoreResult<void>> opened;
        opening.opened(&receiver, [&](StoreResult<void> r) { opened = r; });
        ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }, 60s)) << c.name;
        EXPECT_EQ(opened->ok(), c.opens) << c.name;
        if (!c.opens) {
            EXPECT_EQ(opened->error().sqliteCode, c.code) << c.name;
        }
        if (c.tries > 0) {
            EXPECT_EQ(tries, c.tries) << c.name;
        } else {
            EXPECT_GT(tries, 1) << c.name;
        }
    }
}

TEST_F(ClipStoreActorTest, GoingAwayCutsTheWaitBetweenOpeningTriesShort) {
    std::promise<void> firstTry;
    std::atomic<int> tries = 0;
    auto opening = std::make_unique<ClipStoreActor>(
        [&]() -> std::unique_ptr<ClipStore> {
            // A promise can be fulfilled only once, so a second try must not set it again.
            if (++tries == 1) firstTry.set_value();
            throw SQLiteError(SQLITE_BUSY, "database is locked");
        },
        nullptr, StoreOpeningRetry{.limit = 2h, .pause = 1h});
    // Makes sure that the first try was made before the actor goes. The limit of two hours leaves
    // room for another try after the pause of one, so the worker has a reason to wait.
    firstTry.get_future().wait();
    // Destroying the actor joins its worker, which would otherwise pause for an hour before the next try.
    const auto start = std::chrono::steady_clock::now();
    opening.reset();
    // Half the pause: far more than a prompt end needs, yet less than a pause that ran its full
    // length.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30min);
    // Being woken early must not lead to one more try.
    EXPECT_EQ(tries, 1);
}

TEST_F(ClipStoreActorTest, AStoreOpenedOnTheWorkerReportsSuccess) {
    test::TemporaryDirectory other;
    ClipStoreActor opening([path = other.path()] { return std::make_unique<ClipStore>(path); });
    std::optional<bool> ok;
    opening.opened(&receiver, [&](StoreResult<void> r) { ok = r.ok(); });
    ASSERT_TRUE(waitUntil([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    // The database file shows that the store was really opened in the given folder.
    EXPECT_TRUE(std::filesystem::exists(other / "history.sqlite"));
}

TEST_F(ClipStoreActorTest, DestroyingTheActorFinishesQueuedCallsAndDropsTheirResults) {
    bool called = false;
    auto release = blockWorker();
    for (int i = 0; i < 20; ++i) {
        actor->insert(text("entry " + std::to_string(i)), std::nullopt, dateFromSeconds(i), &receiver,
                      [&](StoreResult<InsertResult>) { called = true; });
    }
    // Has to come before the reset, which joins the worker: a worker still held by the blocking
    // call would never end.
    release->set_value();
    actor.reset();
    // Any result still posted would be delivered here, which gives the check below its meaning.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);

    // Opened only after the actor is gone, so the count covers what its worker finished. The 20
    // texts differ, from "entry 0" to "entry 19".
    ClipStore reopened(dir.path());
    EXPECT_EQ(reopened.stats().itemCount, 20);
}

TEST_F(ClipStoreActorTest, WithoutAReceiverTheResultStillArrives) {
    std::optional<StoreStats> stats;
    actor->stats(nullptr, [&](StoreResult<StoreStats> r) { stats = r.value(); });
    ASSERT_TRUE(waitUntil([&] { return stats.has_value(); }));
    // An empty history has the default statistics.
    EXPECT_EQ(*stats, StoreStats{});
}

} // namespace
} // namespace ostrel

// A process writing the store is killed at random moments; whatever it was doing, the store it leaves
// behind opens, passes SQLite's integrity check and holds no row that names something missing.
#include "OlderListing.h"
#include "TemporaryDirectory.h"
#include "clip/ClipListing.h"
#include "clip/ClipStore.h"
#include "clip/PasteboardType.h"
#include "clip/SQLiteError.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <thread>

namespace ostrel {
namespace {

// Builds one item: a text from a pool of 61, so repeats come soon, and up to three large
// representations of one type.
ClipSnapshot randomSnapshot(std::mt19937& random, int serial) {
    const auto word = std::to_string(std::uniform_int_distribution(0, 60)(random)); // repeats bump entries
    ClipSnapshot snapshot{{{ClipRepresentation{std::string(PasteboardType::plainText), toBytes("entry " + word)}}}};
    const int blobs = std::uniform_int_distribution(0, 3)(random);
    for (int i = 0; i < blobs; ++i) {
        // Starts one byte above the inline limit, so that each of these goes to a blob file and a
        // kill can fall between file and row.
        const auto size = std::uniform_int_distribution<std::size_t>(ClipStore::inlineLimit + 1, 1'500'000)(random);
        // The fill byte wraps at 256: serial 255 with i = 1 gives 0. Neighbouring blobs of one
        // snapshot still differ.
        snapshot.items[0].push_back(
            ClipRepresentation{std::string(PasteboardType::rtf), Bytes(size, std::uint8_t(serial + i))});
    }
    return snapshot;
}

// Runs in the child until it is killed: every kind of change the application makes, in random order.
[[noreturn]] void writeForever(const std::filesystem::path& directory, unsigned seed) {
    try {
        // Opened in the child, after the fork, because an SQLite connection must not be carried
        // across one.
        ClipStore store(directory);
        std::mt19937 random(seed);
        // Never pruned: ids of deleted entries stay, so later steps also run on entries that are
        // gone.
        std::vector<ClipID> ids;
        for (int serial = 0;; ++serial) {
            // One second passes per step, so the purge below reaches back thirty steps: at serial
            // 100 the time is 1100 and the cutoff 1070.
            const double now = 1000.0 + serial;
            switch (std::uniform_int_distribution(0, 9)(random)) {
            case 0:
            case 1:
            case 2: {
                const auto result = store.insert(randomSnapshot(random, serial), std::nullopt, dateFromSeconds(now));
                ids.push_back(result.id);
                break;
            }
            case 3:
                // The entry may be gone by now; editing it then fails on its foreign key, as it should.
                try {
                    if (!ids.empty()) {
                        store.replaceText(ids[random() % ids.size()], "edited " + std::to_string(serial % 40),
                                          dateFromSeconds(now));
                    }
                } catch (const SQLiteError& error) {
                    // 19 is SQLITE_CONSTRAINT. Another code goes to the outer handler and ends the
                    // writer, which the parent reports as a failure.
                    if (error.code() != 19) throw;
                }
                break;
            case 4:
                // The size check keeps end() - 3 inside the vector.
                if (ids.size() > 3) store.trash({ids.end() - 3, ids.end()}, std::nullopt);
                break;
            case 5:
                // The batch number is drawn blindly, whether or not anything was trashed under it.
                store.restore(std::uniform_int_distribution(1, 3)(random));
                break;
            case 6:
                store.emptyTrash(std::nullopt);
                break;
            case 7:
                store.purge(dateFromSeconds(now - 30));
                // An entry can carry up to 4.5 million bytes of blobs, so five of the largest
                // already exceed this limit.
                store.enforceSizeLimit(20'000'000);
                break;
            case 8:
                if (!ids.empty()) store.deleteItem(ids[random() % ids.size()]);
                // Needs both this case and a serial divisible by 50, about one step in 500, so the
                // history has time to grow between clearings.
                if (serial % 50 == 0) store.deleteAll();
                break;
            case 9:
                store.removeOrphanBlobs();
                if (!ids.empty()) store.setPinned(ids.back(), serial % 2 == 0);
                break;
            }
        }
    } catch (const std::exception& error) {
        // Reached only when a change fails by itself. The exit status 2 lets the parent tell this
        // from the kill, and _exit keeps the child from running the test program's own shutdown.
        std::fprintf(stderr, "writer failed: %s\n", error.what());
    }
    ::_exit(2);
}

// The counts that must be 0 start at -1, so a check that was not run cannot pass for one that
// found nothing.
struct Findings {
    std::string integrity;
    std::int64_t orphanRows = -1;
    std::int64_t rowsWithoutOneCarrier = -1;
    std::vector<std::string> missingFiles;
    std::vector<std::int64_t> wrongByteSizes;
    std::int64_t items = 0;
    bool schemaComplete = false;
};

// Reads the folder through a plain SQLite connection, not a ClipStore, whose opening would change
// what the killed writer left. It must therefore run before the store is reopened.
Findings inspect(const std::filesystem::path& directory) {
    Findings found;
    // A writer killed before it created its database, or even its folder, leaves nothing to inspect.
    if (!std::filesystem::exists(directory / "history.sqlite")) {
        found.integrity = "ok";
        return found;
    }
    SQLiteDatabase db((directory / "history.sqlite").string());
    // A sound database answers with the single row "ok"; problems come as other rows, and joining
    // them makes the text differ from "ok".
    auto integrity = db.prepare("PRAGMA integrity_check");
    while (integrity.step()) found.integrity += integrity.row().text(0).value_or("?");

    auto scalar = [&](const char* sql) {
        auto statement = db.prepare(sql);
        statement.step();
        return statement.row().int64(0);
    };
    // A writer killed while it created the schema leaves it unfinished; the next opening completes it.
    // Until then nothing can have been stored.
    found.schemaComplete =
        scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('items', 'reps')") == 2;
    if (!found.schemaComplete) return found;
    found.orphanRows = scalar("SELECT COUNT(*) FROM reps WHERE item_id NOT IN (SELECT id FROM items)");
    // The two tests are equal when a row has both inline data and a file, or neither; each row
    // must have exactly one.
    found.rowsWithoutOneCarrier = scalar("SELECT COUNT(*) FROM reps WHERE (data IS NULL) = (file IS NULL)");
    found.items = scalar("SELECT COUNT(*) FROM items");

    auto files = db.prepare("SELECT file FROM reps WHERE file IS NOT NULL");
    while (files.step()) {
        const auto name = *files.row().text(0);
        if (!std::filesystem::is_regular_file(directory / "blobs" / name)) found.missingFiles.push_back(name);
    }
    // Every entry's byte size is the total of its representations, blob files included.
    auto sizes = db.prepare("SELECT id, byte_size FROM items");
    while (sizes.step()) {
        const auto id = sizes.row().int64(0);
        std::int64_t total = 0;
        auto reps = db.prepare("SELECT length(data), file FROM reps WHERE item_id = ?");
        reps.bind({id});
        while (reps.step()) {
            if (const auto file = reps.row().text(1)) {
                std::error_code error;
                // With an error code the call does not throw: a missing file counts as 0 bytes, so
                // its entry can show up under wrong sizes as well as missing files.
                const auto size = std::filesystem::file_size(directory / "blobs" / *file, error);
                total += error ? 0 : static_cast<std::int64_t>(size);
            } else {
                total += reps.row().int64(0);
            }
        }
        if (total != sizes.row().int64(1)) found.wrongByteSizes.push_back(id);
    }
    return found;
}

// The seed of a run: OSTREL_CRASH_SEED when it is set, so that a failing run can be repeated, else a
// new one.
unsigned crashSeed() {
    // An empty variable counts as unset; text that does not start with a number gives seed 0.
    if (const char* given = std::getenv("OSTREL_CRASH_SEED"); given != nullptr && *given != '\0') {
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    }
    return std::random_device{}();
}

// All rounds share one folder, so each writer after the first starts from what earlier kills and
// reopenings left. A round forks a writer, kills it, inspects the folder untouched, then reopens
// the store and compares files, listings and totals.
TEST(ClipStoreCrashTest, AStoreKilledWhileWritingReopensIntactTwentyTimesOver) {
    test::TemporaryDirectory dir;
    const auto folder = dir / "Ostrel";
    const unsigned seed = crashSeed();
    std::cout << "seed " << seed << " (OSTREL_CRASH_SEED=" << seed << " repeats this run)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::int64_t mostItems = 0;

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // Does not return, so the child never reaches the parent's checks. Adding the round gives
        // each writer its own sequence: seed 7 in round 3 uses 10.
        if (child == 0) writeForever(folder, seed + unsigned(round));

        // The wait comes from the seed, but the statement the kill interrupts still depends on how
        // fast the child runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(40, 400)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped its file locks are gone, so the connections opened below do not
        // compete with it.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended on its own (status " << status << ") instead of being killed";

        const auto found = inspect(folder);
        EXPECT_EQ(found.integrity, "ok");
        if (found.schemaComplete) {
            EXPECT_EQ(found.orphanRows, 0);
            EXPECT_EQ(found.rowsWithoutOneCarrier, 0);
            EXPECT_EQ(found.missingFiles, std::vector<std::string>{});
            EXPECT_EQ(found.wrongByteSizes, std::vector<std::int64_t>{});
        } else {
            EXPECT_EQ(round, 0) << "only the very first writer can be killed before its schema is complete";
        }
        // Keeps the maximum over the rounds, since a writer may have cleared its history just
        // before the kill.
        mostItems = std::max(mostItems, found.items);

        // The next launch: opening empties the trash, the sweep leaves exactly the named files.
        ClipStore reopened(folder);
        reopened.removeOrphanBlobs();
        std::set<std::string> named;
        {
            SQLiteDatabase db((folder / "history.sqlite").string());
            auto files = db.prepare("SELECT file FROM reps WHERE file IS NOT NULL");
            while (files.step()) named.insert(*files.row().text(0));
        }
        std::set<std::string> present;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "blobs")) {
            present.insert(entry.path().filename().string());
        }
        // Equality checks both directions: no unnamed file survives the sweep and no named one was
        // removed by it.
        EXPECT_EQ(present, named);
        EXPECT_NO_THROW(reopened.items("entry", ClipFilter::all, 2000));

        // The search index and the totals came through in step with the entries.
        SQLiteDatabase db((folder / "history.sqlite").string());
        // The copy has the same path in each round, so the previous one has to go first.
        std::filesystem::remove(dir / "older.sqlite");
        test::copyWithoutHistoryIndexes(db, dir / "older.sqlite");
        SQLiteDatabase older((dir / "older.sqlite").string());
        for (const char* query : {"entry", "edited", "entry 1", "ed", ""}) {
            const auto expected = test::olderListing(older, query, ClipFilter::all, 2000);
            // Each plan is forced, because the one chosen for a short history would leave the
            // indexes unread.
            for (const auto plan : {ListingPlan::newestFirst, ListingPlan::matchesFirst, ListingPlan::wholeTable}) {
                EXPECT_TRUE(ClipListing(query, ClipFilter::all, 2000).items(db, plan) == expected) << query;
            }
        }
        // SUM over no rows is NULL; COALESCE turns it into the 0 expected of an empty history.
        auto counted = db.prepare("SELECT COUNT(*), COALESCE(SUM(byte_size), 0), COALESCE(SUM(pinned), 0) FROM items "
                                  "WHERE trash_batch IS NULL");
        counted.step();
        EXPECT_EQ(reopened.stats(),
                  (StoreStats{counted.row().int64(0), counted.row().int64(1), counted.row().int64(2)}));
    }
    // Guards against a run that passes only because every writer was killed before it stored an
    // entry.
    EXPECT_GT(mostItems, 0) << "the writer never got far enough to store anything";
}

} // namespace
} // namespace ostrel

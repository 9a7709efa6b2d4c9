/*
 * Checks how a clip store lets entries go: into numbered trash batches and back, out for good when
 * the trash is emptied, and by age, by total size or all at once. Most tests fill the items and
 * reps tables through seed, which writes past the store over the raw connection; those that need
 * blob files go through the fixture's insert. Results are read both from the store's own calls and
 * from row counts, so a leftover row in reps shows up too. Two tests plant an SQLite trigger that
 * aborts at one chosen id, which reveals where the store's transactions begin and end.
 */
#include "ClipStoreFixture.h"

#include "clip/SQLiteError.h"

#include <fstream>
#include <numeric>

namespace ostrel {
namespace {

class ClipStoreRetentionTest : public ClipStoreTest {
protected:
    // `count` text entries written straight into the database, last copied at 1, 2, 3, …
    std::vector<ClipID> seed(int count) {
        // The ids come back in insertion order, so ids[i] is the entry last copied at i + 1; the
        // tests rely on that for age and list order.
        std::vector<ClipID> ids;
        // One transaction spans the whole loop. Without it each insert would commit by itself,
        // 2402 commits for a seed of 1201.
        raw().transaction([&] {
            auto item = raw().prepare("INSERT INTO items (hash, kind, title, search, first_at, last_at, byte_size) "
                                      "VALUES (?, 'text', ?, ?, ?, ?, 1)");
            // Each entry gets exactly one row here, so after a deletion the counts of items and
            // reps have to agree.
            auto rep = raw().prepare("INSERT INTO reps (item_id, item_index, position, type, data) "
                                     "VALUES (?, 0, 0, 'public.utf8-plain-text', x'41')");
            for (int i = 1; i <= count; ++i) {
                const std::string title = "seeded " + std::to_string(i);
                // hash and title differ for each i, and both times are i, so a later id is also a
                // more recent one. The search text is the title and a line feed, with no source
                // name after it.
                item.bind({"hash" + std::to_string(i), title, title + "\n", double(i), double(i)}).step();
                // Read before the insert into reps, which can move the connection's last row id
                // on.
                ids.push_back(raw().lastInsertRowID());
                rep.bind({ids.back()}).step();
            }
        });
        return ids;
    }

    // The condition is pasted into the SQL as it stands, and no filter is added: trashed and
    // pinned rows count too unless it excludes them.
    std::int64_t count(const std::string& where) { return scalar("SELECT COUNT(*) FROM items WHERE " + where); }
};

TEST_F(ClipStoreRetentionTest, TrashedBatchesAreRestoredTogether) {
    const auto ids = seed(6);
    EXPECT_EQ(store->trash({ids[0], ids[1], ids[2]}, std::nullopt), 1);
    // Naming batch 1 adds to it, while std::nullopt above opened a new one. Both calls return the
    // number of the batch, not how many entries moved.
    EXPECT_EQ(store->trash({ids[3], ids[4]}, 1), 1);
    EXPECT_EQ(store->trashedCount(1), 5);
    EXPECT_EQ(listedIDs(), std::vector<ClipID>{ids[5]});

    auto restored = store->restore(1);
    // Sorted because the order in which restore returns the ids is not what is being checked.
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, (std::vector<ClipID>{ids[0], ids[1], ids[2], ids[3], ids[4]}));
    EXPECT_EQ(listedIDs().size(), 6u);
    EXPECT_EQ(store->trashedCount(1), 0);
}

TEST_F(ClipStoreRetentionTest, BatchesAreNumberedUpwardAndAnEntryKeepsItsFirstBatch) {
    const auto ids = seed(3);
    EXPECT_EQ(store->trash({ids[0]}, std::nullopt), 1);
    EXPECT_EQ(store->trash({ids[1]}, std::nullopt), 2);
    // The result is the batch asked for, although only ids[2] joins it; ids[0] stays in batch 1.
    EXPECT_EQ(store->trash({ids[0], ids[2]}, 2), 2);
    EXPECT_EQ(count("trash_batch = 1"), 1) << "already in batch 1, it stays there";
    EXPECT_EQ(count("trash_batch = 2"), 2);
    EXPECT_EQ(store->trash({}, std::nullopt), 3) << "an empty list still yields a new batch";
    EXPECT_EQ(store->restore(7), std::vector<ClipID>{});
    // Restoring the unknown batch 7 moved nothing: one entry is still in batch 1 and two are in
    // batch 2.
    EXPECT_EQ(count("trash_batch IS NOT NULL"), 3);
}

TEST_F(ClipStoreRetentionTest, EmptyingOneBatchLeavesTheOthers) {
    const auto ids = seed(4);
    store->trash({ids[0]}, std::nullopt);
    store->trash({ids[1]}, std::nullopt);
    store->trash({ids[2]}, std::nullopt);
    // Here the result is the number of entries deleted; batch 2 holds just ids[1].
    EXPECT_EQ(store->emptyTrash(2), 1);
    EXPECT_EQ(count("trash_batch = 1") + count("trash_batch = 3"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps WHERE item_id = " + std::to_string(ids[1])), 0);
    // Without a batch number the whole trash goes. What is left is ids[3], which was never
    // trashed, with its single row in reps.
    EXPECT_EQ(store->emptyTrash(std::nullopt), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps"), 1);
}

TEST_F(ClipStoreRetentionTest, IdListsAreSplitIntoChunksOf500) {
    // 1201 makes two full chunks and a rest of 201. The ids count up from 1, so each value is its
    // position plus one and the second chunk has to start at 501.
    std::vector<ClipID> ids(1201);
    std::iota(ids.begin(), ids.end(), 1);
    const auto chunks = ClipStore::chunks(ids);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 500u);
    EXPECT_EQ(chunks[1].size(), 500u);
    EXPECT_EQ(chunks[2].size(), 201u);
    EXPECT_EQ(chunks[1].front(), 501);
    EXPECT_EQ(chunks[2].back(), 1201);
    EXPECT_TRUE(ClipStore::chunks({}).empty());
    // Exactly 500 ids must not leave an empty second chunk behind.
    EXPECT_EQ(ClipStore::chunks(std::vector<ClipID>(500, 1)).size(), 1u);
}

TEST_F(ClipStoreRetentionTest, TrashingAndDeleting1201EntriesGoesChunkByChunk) {
    const auto ids = seed(1201);
    EXPECT_EQ(store->trash(ids, std::nullopt), 1);
    EXPECT_EQ(store->trashedCount(1), 1201);
    EXPECT_EQ(store->restore(1).size(), 1201u);
    // The number is 1 again, because the restore left no entry in a batch.
    EXPECT_EQ(store->trash(ids, std::nullopt), 1);

    // Deleting commits each chunk on its own: a failure in the third chunk leaves the first two
    // deleted and the third untouched.
    raw().execute("CREATE TRIGGER injected BEFORE DELETE ON items WHEN OLD.id = " + std::to_string(ids[1100]) +
                  " BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    EXPECT_THROW(store->emptyTrash(1), SQLiteError);
    // ids[1100] lies in the third chunk, which covers ids[1000] to ids[1200]. The first 1000
    // deletions are committed, and the third chunk is undone as a whole, including the entries
    // ahead of the failing one.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 201);
    EXPECT_EQ(scalar("SELECT MIN(id) FROM items"), ids[1000]);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps"), 201);

    raw().execute("DROP TRIGGER injected");
    // The entries left over still carry batch 1, so calling again finishes the job.
    EXPECT_EQ(store->emptyTrash(1), 201);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps"), 0);
}

TEST_F(ClipStoreRetentionTest, TrashingIsOneTransactionOverAllChunks) {
    const auto ids = seed(1201);
    // The same entry fails as in the deletion test, but on the update of trash_batch. Here the
    // first two chunks must be undone as well, so that a batch is never half filled.
    raw().execute("CREATE TRIGGER injected BEFORE UPDATE OF trash_batch ON items WHEN OLD.id = " +
                  std::to_string(ids[1100]) + " BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    EXPECT_THROW(store->trash(ids, std::nullopt), SQLiteError);
    EXPECT_EQ(count("trash_batch IS NOT NULL"), 0);
}

TEST_F(ClipStoreRetentionTest, DeleteAllKeepsPinnedAndTrashedEntriesAndSweepsBlobFiles) {
    // One byte above the inline limit sends the png to a blob file, so the pinned and the plain
    // entry own a file each.
    const ClipID pinned = insert(ClipSnapshot{{{rep(PasteboardType::plainText, "pinned"),
                                                rep(PasteboardType::png, bytes(ClipStore::inlineLimit + 1, 1))}}});
    const ClipID trashed = insertText("trashed");
    const ClipID plain = insert(ClipSnapshot{{{rep(PasteboardType::plainText, "plain"),
                                               rep(PasteboardType::png, bytes(ClipStore::inlineLimit + 1, 2))}}});
    store->setPinned(pinned, true);
    store->trash({trashed}, std::nullopt);
    // No row names this file, so only a sweep of the folder can remove it.
    std::ofstream(dir / "blobs" / "stray.bin") << "stray";

    store->deleteAll();
    EXPECT_EQ(listedIDs(), std::vector<ClipID>{pinned});
    EXPECT_EQ(store->restore(1), std::vector<ClipID>{trashed});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps WHERE item_id = " + std::to_string(plain)), 0);
    EXPECT_EQ(blobFiles(), referencedFiles());
    // The file left belongs to the pinned entry; the plain entry's file and the stray one are
    // gone.
    EXPECT_EQ(blobFiles().size(), 1u);
}

TEST_F(ClipStoreRetentionTest, PurgeRemovesUnpinnedEntriesStrictlyOlderThanTheCutoff) {
    const auto ids = seed(5); // last copied at 1 … 5
    store->setPinned(ids[0], true);
    store->trash({ids[1]}, std::nullopt);
    EXPECT_EQ(store->purge(at(4)), 1) << "only the entry at 3: 1 is pinned, 2 is in the trash, 4 is not older";
    // Pinned entries are listed first, then the most recent: 1, then 5, then 4.
    EXPECT_EQ(listedIDs(), (std::vector<ClipID>{ids[0], ids[4], ids[3]}));
    EXPECT_EQ(store->trashedCount(1), 1);
}

TEST_F(ClipStoreRetentionTest, TheSizeLimitKeepsPinnedThenTheMostRecent) {
    const auto ids = seed(4);
    raw().execute("UPDATE items SET byte_size = CASE id WHEN " + std::to_string(ids[0]) + " THEN 60 WHEN " +
                  std::to_string(ids[1]) + " THEN 5 WHEN " + std::to_string(ids[2]) + " THEN 20 ELSE 30 END");
    store->setPinned(ids[0], true);
    // In list order: 60 pinned, then 30, 20 and 5 unpinned; running totals 60, 90, 110, 115.
    EXPECT_EQ(store->enforceSizeLimit(1000), 0);
    // 60 and 30 fit within 100, and the 20 brings the total to 110. The 5 goes too, although 90 +
    // 5 would fit, because its running total includes the 20.
    EXPECT_EQ(store->enforceSizeLimit(100), 2);
    EXPECT_EQ(listedIDs(), (std::vector<ClipID>{ids[0], ids[3]}));
    EXPECT_EQ(store->enforceSizeLimit(10), 1) << "a pinned entry alone over the limit stays";
    EXPECT_EQ(listedIDs(), std::vector<ClipID>{ids[0]});
}

TEST_F(ClipStoreRetentionTest, PinsAreSetForAListInOneGo) {
    const auto ids = seed(3);
    store->setPinned({ids[0], ids[2]}, true);
    EXPECT_EQ(count("pinned = 1"), 2);
    // The vector is spelled out because a bare {} could also be read as a single id of zero.
    store->setPinned(std::vector<ClipID>{}, false);
    EXPECT_EQ(count("pinned = 1"), 2);
    store->setPinned(ids[0], false);
    EXPECT_EQ(count("pinned = 1"), 1);
}

TEST_F(ClipStoreRetentionTest, DeletingOneEntryRemovesItsRowsAndBlobFiles) {
    const ClipID id = insert(ClipSnapshot{{{rep(PasteboardType::plainText, "gone"),
                                            rep(PasteboardType::png, bytes(ClipStore::inlineLimit + 1))}}});
    const ClipID other = insertText("stays");
    store->deleteItem(id);
    EXPECT_EQ(listedIDs(), std::vector<ClipID>{other});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps"), 1);
    EXPECT_TRUE(blobFiles().empty());
}

TEST_F(ClipStoreRetentionTest, TheOrphanSweepRemovesUnnamedFilesAndCountsThem) {
    insert(ClipSnapshot{
        {{rep(PasteboardType::plainText, "named"), rep(PasteboardType::png, bytes(ClipStore::inlineLimit + 1))}}});
    const auto named = blobFiles();
    std::ofstream(dir / "blobs" / "stray.bin") << "stray";
    // An unfinished .tmp file counts as an orphan just like a finished one that no row names.
    std::ofstream(dir / "blobs" / "half-written.bin.tmp") << "partial";
    EXPECT_EQ(store->removeOrphanBlobs(), 2);
    EXPECT_EQ(blobFiles(), named);
    EXPECT_EQ(store->removeOrphanBlobs(), 0);

    // A plain file in place of the folder makes listing it fail. The sweep must then report zero
    // and not throw.
    std::filesystem::remove_all(dir / "blobs");
    std::ofstream(dir / "blobs") << "not a folder";
    EXPECT_EQ(store->removeOrphanBlobs(), 0) << "a folder that cannot be listed";
}

} // namespace
} // namespace ostrel

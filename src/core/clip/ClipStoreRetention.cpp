// Pins, trash batches, deletion, clearing, retention by age and size, and the orphan sweep.
#include "clip/ClipStore.h"

#include "clip/SQLiteError.h"

#include <unordered_set>

namespace ostrel {

namespace {

// Puts the leading values before the ids, matching statements whose own placeholders precede the
// IN list.
std::vector<Statement::Value> valuesThen(std::vector<Statement::Value> first, const std::vector<ClipID>& ids) {
    first.insert(first.end(), ids.begin(), ids.end());
    return first;
}

} // namespace

void ClipStore::setPinned(ClipID id, bool pinned) { setPinned(std::vector<ClipID>{id}, pinned); }

// One UPDATE covers all the ids, so they change together or not at all. The pinned column is
// watched by the items_totals_update trigger, which keeps the pinned count in step.
void ClipStore::setPinned(const std::vector<ClipID>& ids, bool pinned) {
    if (ids.empty()) return;
    db_.prepare("UPDATE items SET pinned = ? WHERE id IN " + placeholderList(ids.size()))
        .bind(valuesThen({pinned ? 1 : 0}, ids))
        .step();
}

TrashBatch ClipStore::trash(const std::vector<ClipID>& ids, std::optional<TrashBatch> into) {
    return db_.transaction([&] {
        TrashBatch batch = 0;
        if (into) {
            batch = *into;
        } else {
            // One above the highest batch still in the table: with batches 1 and 2 in the trash
            // the next is 3, and with an empty trash it is 1. Numbers can therefore come back once
            // their batch is gone.
            auto next = db_.prepare("SELECT COALESCE(MAX(trash_batch), 0) + 1 FROM items");
            next.step();
            batch = next.row().int64(0);
        }
        for (const auto& chunk : chunks(ids)) {
            // An entry already in the trash keeps its batch, so undoing the later deletion does
            // not bring it back.
            db_.prepare("UPDATE items SET trash_batch = ? WHERE trash_batch IS NULL AND id IN " +
                        placeholderList(chunk.size()))
                .bind(valuesThen({batch}, chunk))
                .step();
        }
        return batch;
    });
}

std::vector<ClipID> ClipStore::restore(TrashBatch batch) {
    return db_.transaction([&] {
        // The ids are read first because the UPDATE erases the batch number that finds them.
        // Entries that left the batch meanwhile, by being copied again, are not among them.
        auto ids = selectIDs("SELECT id FROM items WHERE trash_batch = ?", {batch});
        db_.prepare("UPDATE items SET trash_batch = NULL WHERE trash_batch = ?").bind({batch}).step();
        return ids;
    });
}

std::int64_t ClipStore::trashedCount(TrashBatch batch) {
    auto count = db_.prepare("SELECT COUNT(*) FROM items WHERE trash_batch = ?");
    count.bind({batch});
    count.step();
    return count.row().int64(0);
}

// Without a batch it empties the whole trash. Pinned entries in the trash are deleted too.
std::int64_t ClipStore::emptyTrash(std::optional<TrashBatch> batch) {
    const auto ids = batch ? selectIDs("SELECT id FROM items WHERE trash_batch = ?", {*batch})
                           : selectIDs("SELECT id FROM items WHERE trash_batch IS NOT NULL", {});
    deleteItems(ids);
    return static_cast<std::int64_t>(ids.size());
}

void ClipStore::deleteItem(ClipID id) {
    change([&](FileChanges& files) {
        removeRepresentations({id}, files);
        db_.prepare("DELETE FROM items WHERE id = ?").bind({id}).step();
    });
}

// Each chunk commits by itself: 1200 ids take three transactions, and a failure in the third
// leaves the first 1000 deleted along with their blob files.
void ClipStore::deleteItems(const std::vector<ClipID>& ids) {
    for (const auto& chunk : chunks(ids)) {
        change([&](FileChanges& files) {
            removeRepresentations(chunk, files);
            db_.prepare("DELETE FROM items WHERE id IN " + placeholderList(chunk.size()))
                .bind(valuesThen({}, chunk))
                .step();
        });
    }
}

// Spares pinned entries and those in the trash, so a pending undo still works. Blob names are not
// collected here; the sweep after the commit finds the files that lost their rows. The reps go
// first because their subquery needs the items rows.
void ClipStore::deleteAll() {
    db_.transaction([&] {
        db_.execute("DELETE FROM reps WHERE item_id IN (SELECT id FROM items WHERE pinned = 0 AND trash_batch IS "
                    "NULL);\n"
                    "DELETE FROM items WHERE pinned = 0 AND trash_batch IS NULL;");
    });
    removeOrphanBlobs();
    try {
        // Outside the transaction, since SQLite refuses VACUUM inside one.
        db_.execute("PRAGMA wal_checkpoint(TRUNCATE); VACUUM;");
    } catch (const SQLiteError&) {
        // Compacting is a courtesy; the entries are gone either way.
    }
}

std::int64_t ClipStore::purge(Date lastCopiedBefore) {
    // An entry last copied exactly at the cutoff stays.
    const auto ids = selectIDs("SELECT id FROM items WHERE last_at < ? AND pinned = 0 AND trash_batch IS NULL",
                               {secondsSince1970(lastCopiedBefore)});
    deleteItems(ids);
    return static_cast<std::int64_t>(ids.size());
}

std::int64_t ClipStore::enforceSizeLimit(std::int64_t byteLimit) {
    std::vector<ClipID> chosen;
    {
        // Pinned entries come first, so they use up the room before any other entry. The enclosing
        // block ends this statement before deleteItems begins its transactions.
        auto rows = db_.prepare("SELECT id, byte_size, pinned FROM items WHERE trash_batch IS NULL "
                                "ORDER BY pinned DESC, last_at DESC");
        std::int64_t total = 0;
        while (rows.step()) {
            const auto row = rows.row();
            total += row.int64(1);
            // The total keeps growing past chosen entries, so once the limit is crossed every
            // later unpinned entry goes, however small. With a limit of 100, a pinned 60 followed
            // by 30, 20 and 5 gives 60, 90, 110 and 115: the last two are chosen.
            if (total > byteLimit && row.int64(2) == 0) chosen.push_back(row.int64(0));
        }
    }
    deleteItems(chosen);
    return static_cast<std::int64_t>(chosen.size());
}

// A file counts as an orphan until its reps row exists, so this must not run in the middle of a
// change that is writing blobs.
std::int64_t ClipStore::removeOrphanBlobs() {
    std::unordered_set<std::string> referenced;
    {
        auto files = db_.prepare("SELECT file FROM reps WHERE file IS NOT NULL");
        while (files.step()) {
            if (auto name = files.row().text(0)) referenced.insert(std::move(*name));
        }
    }
    std::int64_t count = 0;
    for (const auto& name : blobs_.names()) {
        if (referenced.contains(name)) continue;
        blobs_.remove(name);
        ++count;
    }
    return count;
}

} // namespace ostrel

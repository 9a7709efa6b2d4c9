// Queries and statistics: the listing with search and type filter, rebuilt snapshots, counts, the
// applications copied from.
#include "clip/ClipStore.h"

#include "clip/ClipListing.h"

#include <map>

namespace ostrel {

std::vector<ClipItem> ClipStore::items(std::string_view matching, ClipFilter filter, std::int64_t limit) {
    return ClipListing(matching, filter, limit).items(db_);
}

// Ignores the completeness flag, so a lost blob file shows up only as empty bytes.
ClipSnapshot ClipStore::snapshot(ClipID id) {
    bool complete = true;
    return snapshot(id, complete);
}

// Only an unreadable blob file makes the result absent. An id without representations gives a
// snapshot with no items.
std::optional<ClipSnapshot> ClipStore::completeSnapshot(ClipID id) {
    bool complete = true;
    ClipSnapshot result = snapshot(id, complete);
    if (!complete) return std::nullopt;
    return result;
}

// Rebuilds the items from flat rows. The map keeps them in item_index order and the query's order
// keeps the representations within each. An item stored with no representations left no rows, so
// indexes 0 and 2 come back as items 0 and 1.
ClipSnapshot ClipStore::snapshot(ClipID id, bool& complete) {
    auto statement = db_.prepare("SELECT item_index, type, data, file FROM reps WHERE item_id = ? "
                                 "ORDER BY item_index, position");
    statement.bind({id});
    std::map<std::int64_t, ClipPasteboardItem> groups;
    while (statement.step()) {
        const auto row = statement.row();
        ClipRepresentation rep;
        rep.type = row.text(1).value_or(std::string());
        // A file name means the bytes live in the blob folder and data is NULL, so file is tested
        // first.
        if (const auto file = row.text(3)) {
            auto bytes = blobs_.read(*file);
            if (!bytes) complete = false;
            rep.data = std::move(bytes).value_or(Bytes());
        } else {
            rep.data = row.blob(2).value_or(Bytes());
        }
        groups[row.int64(0)].push_back(std::move(rep));
    }
    ClipSnapshot result;
    for (auto& [index, item] : groups) result.items.push_back(std::move(item));
    return result;
}

StoreStats ClipStore::stats() {
    // The totals that the triggers keep (HistoryIndexes), or the count itself should their row be gone.
    auto totals = db_.prepare("SELECT item_count, byte_size, pinned_count FROM items_totals");
    if (!totals.step()) {
        // Must return the same three columns in the same order as the query above, since one
        // return reads both. SUM over no rows is NULL, hence the COALESCE.
        totals = db_.prepare("SELECT COUNT(*), COALESCE(SUM(byte_size), 0), COALESCE(SUM(pinned), 0) "
                             "FROM items WHERE trash_batch IS NULL");
        totals.step();
    }
    const auto row = totals.row();
    return StoreStats{row.int64(0), row.int64(1), row.int64(2)};
}

// Grouping by bundle id keeps an application whose name changed in one row; the bundle id also
// settles ties, so the order is stable.
std::vector<SourceApp> ClipStore::sources() {
    // With MAX, SQLite takes the other columns from the row holding the largest last_at.
    auto statement = db_.prepare("SELECT source_bundle, source_name, MAX(last_at) AS latest FROM items "
                                 "WHERE trash_batch IS NULL AND source_bundle IS NOT NULL AND source_bundle <> '' "
                                 "GROUP BY source_bundle ORDER BY latest DESC, source_bundle");
    std::vector<SourceApp> result;
    while (statement.step()) {
        const auto row = statement.row();
        result.push_back(SourceApp{row.text(0), row.text(1)});
    }
    return result;
}

std::int64_t ClipStore::pinnedByteSize() {
    // Pinned entries in the trash are not counted, and with no pinned entries the sum is 0 instead
    // of NULL.
    auto total = db_.prepare("SELECT COALESCE(SUM(byte_size), 0) FROM items WHERE pinned = 1 AND trash_batch IS NULL");
    total.step();
    return total.row().int64(0);
}

} // namespace ostrel

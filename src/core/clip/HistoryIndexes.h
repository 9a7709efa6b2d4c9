#pragma once

#include "clip/SQLiteDatabase.h"

#include <string>

namespace ostrel {

// What the listing, the search and the statistics read besides the two tables and their indexes that
// the schema creates (which stay exactly as they are):
//
// - `items_live`: an index of the entries outside the trash in list order (pinned first, then the
//   most recently copied or used) with their kind, so that the listing stops after its limit and
//   the type filter passes over entries without reading them.
// - `items_search`: a trigram index (SQLite's FTS5 with external content and no positions) of the
//   `search` column, which names the few entries that can hold a rare word without reading them all.
// - `items_totals`: one row with the statistics of the entries outside the trash.
//
// Triggers on `items` keep `items_search` and `items_totals` in step with every insert, change and
// deletion, inside the writer's own transaction and whichever program writes, an older build of
// ours included. The listing uses the search index only to narrow down: it still applies the LIKE
// conditions to every entry it returns.
class HistoryIndexes {
public:
    // Creates whatever is missing, in one immediate transaction, and fills it from the entries
    // present. A group found incomplete (say a trigger was dropped, so it may have missed changes)
    // is built anew. Writes nothing when everything is there. Needs the columns `pinned` and
    // `trash_batch`, so it runs after the migration.
    static void ensure(SQLiteDatabase& db);

    // The texts that create each group, as ensure() runs them.
    static const std::string& listingSQL();
    static const std::string& searchSQL();
    static const std::string& totalsSQL();
};

} // namespace ostrel

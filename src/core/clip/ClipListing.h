#pragma once

#include "clip/ClipFilter.h"
#include "clip/ClipItem.h"
#include "clip/SQLiteDatabase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// How a listing reaches its rows. Both plans apply the same conditions (outside the trash, each
// folded word a LIKE substring of the search text, the filter's kinds) and give the same rows in the
// same order (pinned first, then the most recently copied or used, equal ranks in ascending id);
// they differ only in what they read.
enum class ListingPlan {
    // Walks the listing index from the top, reads each entry of the filter's kinds and stops at the
    // limit: quick when matches are common among the newest entries, a walk through everything when
    // they are rare.
    newestFirst,
    // Reads only the entries the search index names for the words and sorts them: quick when they
    // are few.
    matchesFirst,
};

// One listing of the history: the search text as typed, the filter and the greatest number of rows,
// turned into conditions once and run with the plan that suits the history (HistoryIndexes makes the
// indexes it reads).
class ClipListing {
public:
    // How the plan is chosen: the share of matches among the newest sampleSize entries gives the
    // number of entries a walk is expected to read (limit × sampleSize / matches). Up to shortWalk
    // it walks. Otherwise it counts the entries the search index names, and reads those
    // (matchesFirst) when there are fewer than the walk's length over readCost, the cost of reading
    // one named entry in index steps of the walk; the count stops at manyCandidates, beyond which a
    // walk through everything costs less whatever the sample said.
    static constexpr std::int64_t sampleSize = 1'000;
    static constexpr std::int64_t shortWalk = 5'000;
    static constexpr std::int64_t readCost = 4;
    static constexpr std::int64_t manyCandidates = 25'000;

    ClipListing(std::string_view matching, ClipFilter filter, std::int64_t limit);

    // newestFirst when no word has three characters (trigrams say nothing about shorter ones), else
    // as above.
    ListingPlan plan(const SQLiteDatabase& db) const;

    // The rows, with the given plan; matchesFirst runs as newestFirst when no word has three
    // characters.
    std::vector<ClipItem> items(const SQLiteDatabase& db, ListingPlan plan) const;
    std::vector<ClipItem> items(const SQLiteDatabase& db) const { return items(db, plan(db)); }

    // The entry of one result row: id, kind, title, source bundle and name, first and last copy,
    // copy count, byte size, image width and height, file count, thumbnail, pinned.
    static ClipItem item(const Row& row);

private:
    // The words' and the filter's conditions joined by AND (empty when there are none), and their
    // values in order.
    std::string matches_;
    std::vector<Statement::Value> values_;
    // The search index query that every match contains: the words' trigrams, all required.
    std::optional<std::string> candidates_;
    std::int64_t limit_;
};

} // namespace ostrel

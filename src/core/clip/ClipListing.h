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

// How a listing reaches its rows. Every plan applies the same conditions (outside the trash, each
// folded word a LIKE substring of the search text, the filter's kinds) and gives the same rows in the
// same order (pinned first, then the most recently copied or used, equal ranks in ascending id);
// they differ only in what they read.
enum class ListingPlan {
    // Walks the listing index from the top and stops at the limit. The filter's kinds are in the
    // index; each entry of those kinds is read for the words. Quick when matches are common among
    // the newest entries; reading entries in list order costs about twice as much per entry as
    // reading the table in storage order.
    newestFirst,
    // Reads only the entries the search index names for the words and sorts them: quick when they
    // are few.
    matchesFirst,
    // Reads the whole table in storage order and sorts the matches: for matches too rare for a walk
    // when the search index cannot name them (no word has three characters) or names too many.
    wholeTable,
};

// One listing of the history: the search text as typed, the filter and the greatest number of rows,
// turned into conditions once and run with the plan that suits the history (HistoryIndexes makes the
// indexes it reads).
class ClipListing {
public:
    // How the plan is chosen for a search: the share of matches among the newest sampleSize
    // entries gives the number of entries a walk is expected to read (limit × sampleSize /
    // matches). Up to shortWalk it walks. Otherwise it counts the entries the search index names and
    // reads those (matchesFirst) when there are fewer than the walk's length over readCost, the cost
    // of reading one named entry in entries of the walk, and fewer than manyCandidates. Failing
    // that it walks when the walk reads at most half of the entries, else it reads the whole table.
    static constexpr std::int64_t sampleSize = 1'000;
    static constexpr std::int64_t shortWalk = 5'000;
    static constexpr std::int64_t readCost = 4;
    static constexpr std::int64_t manyCandidates = 25'000;

    ClipListing(std::string_view matching, ClipFilter filter, std::int64_t limit);

    // newestFirst without words (the filter alone never reads an entry), else as above; a search
    // whose words are all shorter than three characters (trigrams say nothing about them) never
    // counts.
    ListingPlan plan(const SQLiteDatabase& db) const;

    // The rows, with the given plan; matchesFirst runs as wholeTable when no word has three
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
    bool hasWords_ = false;
    // The search index query that every match contains: the words' trigrams, all required.
    std::optional<std::string> candidates_;
    std::int64_t limit_;
};

} // namespace ostrel

#include "clip/ClipListing.h"

#include "clip/ClipClassifier.h"
#include "text/UTF8.h"
#include "text/WhiteSpace.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <set>

namespace ostrel {

namespace {

// At most this many trigrams stand for the whole search: leaving some out only lets the search
// index name a few more entries for the LIKE test, and each costs a walk through its entries.
constexpr std::size_t trigramsPerSearch = 8;

// The pieces of the text between white-space characters, empty pieces dropped.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> result;
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    std::int64_t start = 0;
    std::int64_t i = 0;
    while (i < length) {
        const auto begin = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c >= 0 && isWhiteSpace(static_cast<char32_t>(c))) {
            if (begin > start) result.emplace_back(text.substr(start, begin - start));
            start = i;
        }
    }
    if (length > start) result.emplace_back(text.substr(start));
    return result;
}

// The word as a LIKE pattern that matches it anywhere, with "\", "%" and "_" standing for themselves.
std::string containsPattern(const std::string& word) {
    std::string pattern = "%";
    for (const char c : word) {
        if (c == '\\' || c == '%' || c == '_') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

// The first and the last trigram (run of three code points) of the word: every text the word is a
// substring of holds both. None for a word of fewer than three code points, or one that LIKE would
// not see whole (it stops at U+0000) or that the tokenizer might split differently.
std::vector<std::string> trigrams(const std::string& word) {
    if (word.find('\0') != std::string::npos || !isValidUTF8(word)) return {};
    std::vector<std::size_t> starts;
    const auto* s = reinterpret_cast<const std::uint8_t*>(word.data());
    const auto length = static_cast<std::int64_t>(word.size());
    for (std::int64_t i = 0; i < length;) {
        starts.push_back(static_cast<std::size_t>(i));
        U8_FWD_1(s, i, length);
    }
    if (starts.size() < 3) return {};
    return {word.substr(0, starts.size() == 3 ? word.size() : starts[3]), word.substr(starts[starts.size() - 3])};
}

// The search index query that names every entry holding all the words' trigrams: each trigram a
// quoted string (quotes doubled), joined by AND. Absent when no word has a trigram.
std::optional<std::string> candidatesQuery(const std::vector<std::string>& words) {
    std::set<std::string> seen;
    std::string query;
    for (const auto& word : words) {
        for (const auto& trigram : trigrams(word)) {
            if (seen.size() == trigramsPerSearch || !seen.insert(trigram).second) continue;
            if (!query.empty()) query += " AND ";
            query += '"';
            for (const char c : trigram) {
                query += c;
                if (c == '"') query += '"';
            }
            query += '"';
        }
    }
    if (query.empty()) return std::nullopt;
    return query;
}

const std::string columns = "SELECT id, kind, title, source_bundle, source_name, first_at, last_at, copy_count, "
                            "byte_size,\n"
                            "    img_w, img_h, file_count, thumb, pinned\n"
                            "FROM items ";
const std::string listOrder = " ORDER BY pinned DESC, last_at DESC";
const std::string candidateIDs = "id IN (SELECT rowid FROM items_search WHERE items_search MATCH ?) AND ";

} // namespace

ClipListing::ClipListing(std::string_view matching, ClipFilter filter, std::int64_t limit) : limit_(limit) {
    std::vector<std::string> conditions;
    const auto folded = words(ClipClassifier::fold(matching));
    for (const auto& word : folded) {
        conditions.emplace_back("search LIKE ? ESCAPE '\\'");
        values_.emplace_back(containsPattern(word));
    }
    if (const auto selected = kinds(filter)) {
        std::vector<std::string> raw;
        for (const auto kind : *selected) raw.emplace_back(rawValue(kind));
        std::sort(raw.begin(), raw.end());
        conditions.push_back("kind IN " + placeholderList(raw.size()));
        values_.insert(values_.end(), raw.begin(), raw.end());
    }
    for (const auto& condition : conditions) {
        if (!matches_.empty()) matches_ += " AND ";
        matches_ += condition;
    }
    hasWords_ = !folded.empty();
    candidates_ = candidatesQuery(folded);
}

ClipItem ClipListing::item(const Row& row) {
    ClipItem item;
    item.id = row.int64(0);
    const auto kind = row.text(1);
    item.kind = kind ? clipKindFromRawValue(*kind).value_or(ClipKind::text) : ClipKind::text;
    item.title = row.text(2).value_or(std::string());
    item.source = SourceApp{row.text(3), row.text(4)};
    item.firstCopiedAt = dateFromSeconds(row.real(5));
    item.lastCopiedAt = dateFromSeconds(row.real(6));
    item.copyCount = row.int64(7);
    item.byteSize = row.int64(8);
    item.imageWidth = row.optionalInt64(9);
    item.imageHeight = row.optionalInt64(10);
    item.fileCount = row.int64(11);
    item.thumbnail = row.blob(12);
    item.isPinned = row.int64(13) != 0;
    return item;
}

ListingPlan ClipListing::plan(const SQLiteDatabase& db) const {
    if (!hasWords_) return ListingPlan::newestFirst;

    // How many of the newest entries match tells how far a walk would go; the kept totals tell how
    // many entries there are.
    auto sample = db.prepare("SELECT COUNT(*), COALESCE(SUM(" + matches_ +
                             "), 0), (SELECT item_count FROM items_totals) FROM (SELECT search, kind FROM items "
                             "INDEXED BY items_live WHERE trash_batch IS NULL" + listOrder + " LIMIT ?)");
    auto values = values_;
    values.emplace_back(sampleSize);
    sample.bind(values);
    sample.step();
    const auto sampled = sample.row().int64(0);
    const auto matched = sample.row().int64(1);
    const auto entries = sample.row().int64(2);
    if (sampled < sampleSize) return ListingPlan::newestFirst;
    const double walk = matched == 0 ? std::numeric_limits<double>::infinity()
                                     : double(limit_) * double(sampleSize) / double(matched);
    if (walk <= double(shortWalk)) return ListingPlan::newestFirst;

    if (candidates_) {
        const auto enough = static_cast<std::int64_t>(std::min(double(manyCandidates), walk / double(readCost)));
        auto count = db.prepare("SELECT COUNT(*) FROM (SELECT 1 FROM items_search WHERE items_search MATCH ? LIMIT ?)");
        count.bind({*candidates_, enough});
        count.step();
        if (count.row().int64(0) < enough) return ListingPlan::matchesFirst;
    }
    return walk <= double(entries) / 2 ? ListingPlan::newestFirst : ListingPlan::wholeTable;
}

std::vector<ClipItem> ClipListing::items(const SQLiteDatabase& db, ListingPlan plan) const {
    if (plan == ListingPlan::matchesFirst && !candidates_) plan = ListingPlan::wholeTable;

    std::string where = "trash_batch IS NULL";
    if (!matches_.empty()) where += " AND " + matches_;
    std::vector<Statement::Value> values;
    std::string sql = columns;
    switch (plan) {
    case ListingPlan::newestFirst:
        // The listing index's order, equal ranks in ascending id.
        sql += "INDEXED BY items_live WHERE " + where + listOrder + " LIMIT ?";
        break;
    case ListingPlan::matchesFirst:
        // The named entries in ascending id, sorted: equal ranks keep that order. Only ids are
        // sorted; the rows are read for those that made the list.
        sql += "NOT INDEXED WHERE id IN (SELECT id FROM items NOT INDEXED WHERE " + candidateIDs + where +
               listOrder + " LIMIT ?)" + listOrder;
        values.emplace_back(*candidates_);
        break;
    case ListingPlan::wholeTable:
        // Storage order is ascending id, and the sort keeps it among equal ranks.
        sql += "NOT INDEXED WHERE " + where + listOrder + " LIMIT ?";
        break;
    }
    values.insert(values.end(), values_.begin(), values_.end());
    values.emplace_back(limit_);

    auto statement = db.prepare(sql);
    statement.bind(values);
    std::vector<ClipItem> result;
    while (statement.step()) result.push_back(item(statement.row()));
    return result;
}

} // namespace ostrel

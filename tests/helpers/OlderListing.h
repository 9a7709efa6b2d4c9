#pragma once

// The listing as the store ran it before it had indexes of its own: one statement that scans the
// whole table and sorts what it finds, on a copy of the history without those indexes (as an older
// build keeps it). The store's tests compare every listing plan with it on the same history; the
// store benchmark times it as the old plan. Written out on its own, without the store's code for
// the listing, so that it stays an independent reference.

#include "clip/ClipClassifier.h"
#include "clip/ClipFilter.h"
#include "clip/ClipItem.h"
#include "clip/ClipListing.h"
#include "clip/SQLiteDatabase.h"
#include "text/WhiteSpace.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::test {

// Writes a copy of the connection's database to `target` and removes from the copy everything the
// store adds beside the schema's own tables and indexes.
inline void copyWithoutHistoryIndexes(SQLiteDatabase& source, const std::filesystem::path& target) {
    source.prepare("VACUUM INTO ?").bind({target.string()}).step();
    SQLiteDatabase copy(target.string());
    copy.execute("DROP TRIGGER IF EXISTS items_search_insert;\n"
                 "DROP TRIGGER IF EXISTS items_search_delete;\n"
                 "DROP TRIGGER IF EXISTS items_search_update;\n"
                 "DROP TABLE IF EXISTS items_search;\n"
                 "DROP INDEX IF EXISTS items_live;\n"
                 "VACUUM;");
}

// The folded search text split at white space (every code point below 0x80 is one byte, and
// white space beyond it is looked up whole).
inline std::vector<std::string> olderListingWords(std::string_view matching) {
    const std::string folded = ClipClassifier::fold(matching);
    std::vector<std::string> words;
    std::string word;
    std::size_t i = 0;
    while (i < folded.size()) {
        const auto lead = static_cast<unsigned char>(folded[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string piece = folded.substr(i, length);
        if (containsWhiteSpace(piece)) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += piece;
        }
        i += length;
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The listing's one statement: every word a LIKE substring (with "\" escaping "\", "%" and "_"),
// the filter's kinds, a full scan and a sort.
inline std::vector<ClipItem> olderListing(const SQLiteDatabase& db, std::string_view matching, ClipFilter filter,
                                          std::int64_t limit) {
    std::string sql = "SELECT id, kind, title, source_bundle, source_name, first_at, last_at, copy_count, "
                      "byte_size,\n    img_w, img_h, file_count, thumb, pinned\nFROM items WHERE trash_batch IS NULL";
    std::vector<Statement::Value> values;
    for (const auto& word : olderListingWords(matching)) {
        std::string pattern = "%";
        for (const char c : word) {
            if (c == '\\' || c == '%' || c == '_') pattern += '\\';
            pattern += c;
        }
        values.emplace_back(pattern + "%");
        sql += " AND search LIKE ? ESCAPE '\\'";
    }
    if (const auto selected = kinds(filter)) {
        std::vector<std::string> raw;
        for (const auto kind : *selected) raw.emplace_back(rawValue(kind));
        std::sort(raw.begin(), raw.end());
        sql += " AND kind IN " + placeholderList(raw.size());
        values.insert(values.end(), raw.begin(), raw.end());
    }
    sql += " ORDER BY pinned DESC, last_at DESC LIMIT ?";
    values.emplace_back(limit);

    auto statement = db.prepare(sql);
    statement.bind(values);
    std::vector<ClipItem> items;
    while (statement.step()) items.push_back(ClipListing::item(statement.row()));
    return items;
}

} // namespace ostrel::test

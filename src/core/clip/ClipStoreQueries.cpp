// Queries and statistics: the listing with search and type filter, rebuilt snapshots, counts.
#include "clip/ClipStore.h"

#include "clip/ClipClassifier.h"
#include "text/WhiteSpace.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <map>

namespace ostrel {

namespace {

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

ClipItem itemFromRow(const Row& row) {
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

} // namespace

std::vector<ClipItem> ClipStore::items(std::string_view matching, ClipFilter filter, std::int64_t limit) {
    std::vector<std::string> conditions{"trash_batch IS NULL"};
    std::vector<Statement::Value> values;

    for (const auto& word : words(ClipClassifier::fold(matching))) {
        conditions.emplace_back("search LIKE ? ESCAPE '\\'");
        values.emplace_back(containsPattern(word));
    }
    if (const auto selected = kinds(filter)) {
        std::vector<std::string> raw;
        for (const auto kind : *selected) raw.emplace_back(rawValue(kind));
        std::sort(raw.begin(), raw.end());
        conditions.push_back("kind IN " + placeholderList(raw.size()));
        values.insert(values.end(), raw.begin(), raw.end());
    }
    values.emplace_back(limit);

    std::string sql = "SELECT id, kind, title, source_bundle, source_name, first_at, last_at, copy_count, "
                      "byte_size,\n"
                      "    img_w, img_h, file_count, thumb, pinned\n"
                      "FROM items WHERE ";
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (i > 0) sql += " AND ";
        sql += conditions[i];
    }
    sql += " ORDER BY pinned DESC, last_at DESC LIMIT ?";

    auto statement = db_.prepare(sql);
    statement.bind(values);
    std::vector<ClipItem> result;
    while (statement.step()) result.push_back(itemFromRow(statement.row()));
    return result;
}

ClipSnapshot ClipStore::snapshot(ClipID id) {
    bool complete = true;
    return snapshot(id, complete);
}

std::optional<ClipSnapshot> ClipStore::completeSnapshot(ClipID id) {
    bool complete = true;
    ClipSnapshot result = snapshot(id, complete);
    if (!complete) return std::nullopt;
    return result;
}

ClipSnapshot ClipStore::snapshot(ClipID id, bool& complete) {
    auto statement = db_.prepare("SELECT item_index, type, data, file FROM reps WHERE item_id = ? "
                                 "ORDER BY item_index, position");
    statement.bind({id});
    std::map<std::int64_t, ClipPasteboardItem> groups;
    while (statement.step()) {
        const auto row = statement.row();
        ClipRepresentation rep;
        rep.type = row.text(1).value_or(std::string());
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
    auto statement = db_.prepare("SELECT COUNT(*), COALESCE(SUM(byte_size), 0), COALESCE(SUM(pinned), 0) "
                                 "FROM items WHERE trash_batch IS NULL");
    statement.step();
    const auto row = statement.row();
    return StoreStats{row.int64(0), row.int64(1), row.int64(2)};
}

} // namespace ostrel

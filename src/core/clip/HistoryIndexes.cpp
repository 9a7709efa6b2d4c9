#include "clip/HistoryIndexes.h"

#include <set>
#include <string_view>
#include <vector>

namespace ostrel {

namespace {

struct Part {
    std::string_view type;
    std::string_view name;
};

// A group is built, dropped and checked whole; `sound`, when given, is a query whose one value is
// true when what the group holds can be trusted.
struct Group {
    std::vector<Part> parts;
    const std::string& (*create)();
    const char* sound = nullptr;
};

const std::vector<Group>& groups() {
    static const std::vector<Group> all{
        {{{"index", "items_live"}}, &HistoryIndexes::listingSQL},
        {{{"table", "items_search"},
          {"trigger", "items_search_insert"},
          {"trigger", "items_search_delete"},
          {"trigger", "items_search_update"}},
         &HistoryIndexes::searchSQL},
        {{{"table", "items_totals"},
          {"trigger", "items_totals_insert"},
          {"trigger", "items_totals_delete"},
          {"trigger", "items_totals_update"}},
         &HistoryIndexes::totalsSQL,
         "SELECT COUNT(*) = 1 FROM items_totals"},
    };
    return all;
}

std::set<std::string> schemaEntries(const SQLiteDatabase& db) {
    std::set<std::string> entries;
    auto rows = db.prepare("SELECT type || ' ' || name FROM sqlite_master");
    while (rows.step()) {
        if (auto entry = rows.row().text(0)) entries.insert(std::move(*entry));
    }
    return entries;
}

bool isComplete(const SQLiteDatabase& db, const Group& group, const std::set<std::string>& entries) {
    for (const auto& part : group.parts) {
        if (!entries.contains(std::string(part.type) + ' ' + std::string(part.name))) return false;
    }
    if (group.sound == nullptr) return true;
    auto check = db.prepare(group.sound);
    return check.step() && check.row().int64(0) != 0;
}

void rebuild(SQLiteDatabase& db, const Group& group) {
    std::string drop;
    // Triggers first: they name the table.
    for (auto part = group.parts.rbegin(); part != group.parts.rend(); ++part) {
        drop += "DROP " + std::string(part->type) + " IF EXISTS " + std::string(part->name) + ";\n";
    }
    db.execute(drop);
    db.execute(group.create());
}

} // namespace

const std::string& HistoryIndexes::listingSQL() {
    // The id comes before the kind so that entries of equal rank follow in ascending id, the order
    // in which the sort after a full scan left them.
    static const std::string sql =
        "CREATE INDEX items_live ON items(pinned DESC, last_at DESC, id, kind) WHERE trash_batch IS NULL;";
    return sql;
}

const std::string& HistoryIndexes::searchSQL() {
    // No positions (detail=none) and no column sizes: the index only says which entries hold each
    // trigram, all the search asks of it, at a fraction of the size. Case is folded (the default),
    // so a text's trigrams include those of every word LIKE finds in it.
    static const std::string sql =
        "CREATE VIRTUAL TABLE items_search USING fts5(search, content='items', content_rowid='id', "
        "tokenize='trigram', detail=none, columnsize=0);\n"
        "INSERT INTO items_search (items_search) VALUES ('rebuild');\n"
        "CREATE TRIGGER items_search_insert AFTER INSERT ON items BEGIN\n"
        "    INSERT INTO items_search (rowid, search) VALUES (new.id, new.search);\n"
        "END;\n"
        "CREATE TRIGGER items_search_delete AFTER DELETE ON items BEGIN\n"
        "    INSERT INTO items_search (items_search, rowid, search) VALUES ('delete', old.id, old.search);\n"
        "END;\n"
        "CREATE TRIGGER items_search_update AFTER UPDATE OF id, search ON items\n"
        "WHEN old.id IS NOT new.id OR old.search IS NOT new.search BEGIN\n"
        "    INSERT INTO items_search (items_search, rowid, search) VALUES ('delete', old.id, old.search);\n"
        "    INSERT INTO items_search (rowid, search) VALUES (new.id, new.search);\n"
        "END;";
    return sql;
}

const std::string& HistoryIndexes::totalsSQL() {
    static const std::string sql =
        "CREATE TABLE items_totals (item_count INTEGER NOT NULL, byte_size INTEGER NOT NULL, "
        "pinned_count INTEGER NOT NULL);\n"
        "INSERT INTO items_totals SELECT COUNT(*), COALESCE(SUM(byte_size), 0), COALESCE(SUM(pinned), 0) "
        "FROM items WHERE trash_batch IS NULL;\n"
        "CREATE TRIGGER items_totals_insert AFTER INSERT ON items WHEN new.trash_batch IS NULL BEGIN\n"
        "    UPDATE items_totals SET item_count = item_count + 1, byte_size = byte_size + new.byte_size,\n"
        "        pinned_count = pinned_count + new.pinned;\n"
        "END;\n"
        "CREATE TRIGGER items_totals_delete AFTER DELETE ON items WHEN old.trash_batch IS NULL BEGIN\n"
        "    UPDATE items_totals SET item_count = item_count - 1, byte_size = byte_size - old.byte_size,\n"
        "        pinned_count = pinned_count - old.pinned;\n"
        "END;\n"
        "CREATE TRIGGER items_totals_update AFTER UPDATE OF byte_size, pinned, trash_batch ON items BEGIN\n"
        "    UPDATE items_totals SET item_count = item_count - 1, byte_size = byte_size - old.byte_size,\n"
        "        pinned_count = pinned_count - old.pinned WHERE old.trash_batch IS NULL;\n"
        "    UPDATE items_totals SET item_count = item_count + 1, byte_size = byte_size + new.byte_size,\n"
        "        pinned_count = pinned_count + new.pinned WHERE new.trash_batch IS NULL;\n"
        "END;";
    return sql;
}

void HistoryIndexes::ensure(SQLiteDatabase& db) {
    const auto entries = schemaEntries(db);
    std::vector<const Group*> missing;
    for (const auto& group : groups()) {
        if (!isComplete(db, group, entries)) missing.push_back(&group);
    }
    if (missing.empty()) return;
    db.transaction([&] {
        for (const auto* group : missing) rebuild(db, *group);
    });
}

} // namespace ostrel

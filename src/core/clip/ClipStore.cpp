/*
 * Opens the history database and its blob folder, brings the schema up to date, and supplies the
 * helpers that the store's other operations share. Opening runs in a fixed order: private folder
 * and database file, version check, base schema, added columns, indexes, then the trash. The
 * helpers compute the hash that identifies equal content, split long id lists, and move
 * representations in and out of the reps table. Those that touch blob files do not delete any
 * themselves: they note written and released names in the caller's FileChanges, and change() acts
 * on them once the transaction has ended.
 */
#include "clip/ClipStore.h"

#include "base/Sha256.h"
#include "clip/HistoryIndexes.h"
#include "clip/NewerHistoryError.h"
#include "clip/PasteboardType.h"
#include "text/UTF8.h"
#include "text/WhiteSpace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace ostrel {

namespace {

// Creates the store's folder when it is missing, readable by its owner only: the history holds
// whatever the user copied. An existing folder is left as it is.
std::filesystem::path createdDirectory(const std::filesystem::path& directory) {
    // create_directories returns true only when it made the folder, which is what leaves an
    // existing folder's mode alone.
    if (std::filesystem::create_directories(directory)) {
        std::filesystem::permissions(directory, std::filesystem::perms::owner_all);
    }
    return directory;
}

// The database file, created readable and writable by its owner alone before SQLite opens it (SQLite
// gives its journal files the database's mode); one an older build left readable by others is made
// private, and so are its journal files.
std::string privateDatabase(const std::filesystem::path& directory) {
    const std::filesystem::path database = directory / "history.sqlite";
    // Without O_TRUNC an existing history keeps its content, and the mode counts only when the
    // file is created. The descriptor is closed before db_ opens the file, because closing any
    // descriptor of a file drops the process's POSIX locks on it.
    const int fd = ::open(database.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path file = database.string() + suffix;
        struct stat info {};
        // Only group and other bits trigger a change: mode 0644 has 044 set there and becomes
        // 0600, while 0600 is left untouched.
        if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0) {
            ::chmod(file.c_str(), info.st_mode & 0700);
        }
    }
    return database.string();
}

// SQLite's user_version: the schema version a build wrote.
std::int64_t schemaVersionOf(const SQLiteDatabase& db) {
    auto version = db.prepare("PRAGMA user_version");
    version.step();
    return version.row().int64(0);
}

std::vector<Statement::Value> idValues(const std::vector<ClipID>& ids) { return {ids.begin(), ids.end()}; }

// The representation types that decide whether two copies of a kind are the same entry. Other
// types in the snapshot do not influence the hash, so the same text copied with different
// formatting still matches.
std::vector<std::string_view> hashTypes(ClipKind kind) {
    switch (kind) {
    case ClipKind::text:
    case ClipKind::link:
    case ClipKind::color:
        return {PasteboardType::plainText};
    case ClipKind::image:
        return {PasteboardType::images.begin(), PasteboardType::images.end()};
    case ClipKind::file:
        return {PasteboardType::fileURL};
    }
    return {};
}

} // namespace

// blobs_ is declared before db_, so the folder exists by the time the database file is created in
// it. The version check precedes schemaSQL because that text already switches the journal mode and
// creates tables. The indexes come after migrate because items_live names the pinned and
// trash_batch columns, which migrate adds.
ClipStore::ClipStore(const std::filesystem::path& directory, BlobFolder::Writer blobWriter, LockWait lockWait)
    : blobs_(createdDirectory(directory) / "blobs", std::move(blobWriter)),
      db_(privateDatabase(directory), std::move(lockWait)) {
    refuseNewerSchema();
    db_.execute(schemaSQL());
    migrate();
    HistoryIndexes::ensure(db_);
    emptyTrash(std::nullopt);
}

const std::string& ClipStore::schemaSQL() {
    static const std::string sql = "PRAGMA journal_mode = WAL;\n"
                                   "PRAGMA foreign_keys = ON;\n"
                                   "PRAGMA synchronous = NORMAL;\n"
                                   "CREATE TABLE IF NOT EXISTS items (\n"
                                   "    id INTEGER PRIMARY KEY,\n"
                                   "    hash TEXT NOT NULL UNIQUE,\n"
                                   "    kind TEXT NOT NULL,\n"
                                   "    title TEXT NOT NULL,\n"
                                   "    search TEXT NOT NULL,\n"
                                   "    source_bundle TEXT,\n"
                                   "    source_name TEXT,\n"
                                   "    first_at REAL NOT NULL,\n"
                                   "    last_at REAL NOT NULL,\n"
                                   "    copy_count INTEGER NOT NULL DEFAULT 1,\n"
                                   "    byte_size INTEGER NOT NULL,\n"
                                   "    img_w INTEGER,\n"
                                   "    img_h INTEGER,\n"
                                   "    file_count INTEGER NOT NULL DEFAULT 0,\n"
                                   "    thumb BLOB\n"
                                   ");\n"
                                   "CREATE INDEX IF NOT EXISTS items_last ON items(last_at DESC);\n"
                                   "CREATE TABLE IF NOT EXISTS reps (\n"
                                   "    item_id INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,\n"
                                   "    item_index INTEGER NOT NULL,\n"
                                   "    position INTEGER NOT NULL,\n"
                                   "    type TEXT NOT NULL,\n"
                                   "    data BLOB,\n"
                                   "    file TEXT\n"
                                   ");\n"
                                   "CREATE INDEX IF NOT EXISTS reps_item ON reps(item_id);";
    return sql;
}

void ClipStore::refuseNewerSchema() const {
    const std::int64_t version = schemaVersionOf(db_);
    // A newly created database has user_version 0 and passes.
    if (version > schemaVersion) throw NewerHistoryError("history.sqlite", version, schemaVersion);
}

// Looks at the columns that are really there instead of the version number, so running it again
// changes nothing. Existing rows read as unpinned, and as outside the trash, which a NULL
// trash_batch stands for.
void ClipStore::migrate() {
    std::set<std::string> columns;
    auto info = db_.prepare("PRAGMA table_info(items)");
    while (info.step()) {
        if (auto name = info.row().text(1)) columns.insert(std::move(*name));
    }
    if (!columns.contains("pinned")) {
        db_.execute("ALTER TABLE items ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0");
    }
    if (!columns.contains("trash_batch")) {
        db_.execute("ALTER TABLE items ADD COLUMN trash_batch INTEGER");
    }
    if (schemaVersionOf(db_) < schemaVersion) db_.execute("PRAGMA user_version = " + std::to_string(schemaVersion));
}

std::string ClipStore::contentHash(const ClipSnapshot& snapshot, ClipKind kind) {
    const auto types = hashTypes(kind);
    Sha256 digest;
    digest.update(rawValue(kind));
    for (const auto& item : snapshot.items) {
        // The item's own order decides: the first representation whose type is in the list wins,
        // whatever its place in the list.
        const auto rep = std::find_if(item.begin(), item.end(), [&](const ClipRepresentation& r) {
            return std::find(types.begin(), types.end(), r.type) != types.end();
        });
        if (rep == item.end()) continue;
        // The zero byte marks where an item starts, so the items "ab", "c" and the items "a", "bc"
        // feed different bytes to the digest.
        const std::uint8_t zero = 0;
        digest.update(&zero, 1);
        const std::string_view bytes(reinterpret_cast<const char*>(rep->data.data()), rep->data.size());
        // Trimming makes "hello" and "hello" with a trailing newline one entry. Bytes that are not
        // valid UTF-8 are hashed untrimmed.
        if (rep->type == PasteboardType::plainText && isValidUTF8(bytes)) {
            digest.update(trimmingWhiteSpace(bytes));
        } else {
            digest.update(bytes);
        }
    }
    return digest.finishHex();
}

std::vector<std::vector<ClipID>> ClipStore::chunks(const std::vector<ClipID>& ids) {
    std::vector<std::vector<ClipID>> result;
    // With a chunkSize of 500, 1200 ids give runs of 500, 500 and 200; an empty list gives no
    // runs.
    for (std::size_t start = 0; start < ids.size(); start += chunkSize) {
        const auto end = std::min(ids.size(), start + chunkSize);
        result.emplace_back(ids.begin() + static_cast<std::ptrdiff_t>(start),
                            ids.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return result;
}

void ClipStore::writeRepresentations(const ClipSnapshot& snapshot, ClipID id, FileChanges& files) {
    auto insert = db_.prepare("INSERT INTO reps (item_id, item_index, position, type, data, file) "
                              "VALUES (?, ?, ?, ?, ?, ?)");
    for (std::size_t i = 0; i < snapshot.items.size(); ++i) {
        const auto& item = snapshot.items[i];
        for (std::size_t j = 0; j < item.size(); ++j) {
            const auto& rep = item[j];
            const auto index = static_cast<std::int64_t>(i);
            const auto position = static_cast<std::int64_t>(j);
            // Each row fills either data or file and leaves the other NULL. Exactly 262144 bytes
            // still go inline; one byte more goes to a file.
            if (rep.data.size() <= inlineLimit) {
                insert.bind({id, index, position, rep.type, rep.data, Statement::Null{}});
            } else {
                auto name = blobs_.write(rep.data);
                // Noted before the row is inserted, so that change() removes the file if the
                // insert or anything after it fails.
                files.written.push_back(name);
                insert.bind({id, index, position, rep.type, Statement::Null{}, std::move(name)});
            }
            insert.step();
        }
    }
}

// Deletes the rows itself instead of leaving them to ON DELETE CASCADE, which would drop them
// without telling which blob files they named. The names therefore have to be read before the
// DELETE.
void ClipStore::removeRepresentations(const std::vector<ClipID>& ids, FileChanges& files) {
    if (ids.empty()) return;
    const auto list = placeholderList(ids.size());
    auto select = db_.prepare("SELECT file FROM reps WHERE file IS NOT NULL AND item_id IN " + list);
    select.bind(idValues(ids));
    while (select.step()) {
        if (auto name = select.row().text(0)) files.released.push_back(std::move(*name));
    }
    db_.prepare("DELETE FROM reps WHERE item_id IN " + list).bind(idValues(ids)).step();
}

// Collects every id before returning, so callers can change the rows they selected without a query
// still reading them.
std::vector<ClipID> ClipStore::selectIDs(std::string_view sql, const std::vector<Statement::Value>& values) {
    auto statement = db_.prepare(sql);
    statement.bind(values);
    std::vector<ClipID> ids;
    while (statement.step()) ids.push_back(statement.row().int64(0));
    return ids;
}

} // namespace ostrel

#include "ClipStoreFixture.h"

#include "clip/SQLiteError.h"

#include <sys/stat.h>

#include <fstream>

namespace ostrel {
namespace {

std::vector<std::string> columns(SQLiteDatabase& db, const std::string& table) {
    std::vector<std::string> names;
    auto info = db.prepare("PRAGMA table_info(" + table + ")");
    while (info.step()) names.push_back(*info.row().text(1));
    return names;
}

std::vector<std::string> schema(SQLiteDatabase& db) {
    std::vector<std::string> entries;
    auto rows = db.prepare("SELECT type || ' ' || name || ': ' || COALESCE(sql, 'automatic') FROM sqlite_master "
                           "ORDER BY rowid");
    while (rows.step()) entries.push_back(*rows.row().text(0));
    return entries;
}

const std::string itemsColumns = "    id INTEGER PRIMARY KEY,\n"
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
                                 "    thumb BLOB\n";

TEST_F(ClipStoreTest, OpeningAnEmptyFolderCreatesTheDatabaseAndAPrivateBlobFolder) {
    test::TemporaryDirectory parent;
    const auto folder = parent / "data" / "Ostrel";
    ClipStore fresh(folder);

    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "history.sqlite"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "blobs"));
    EXPECT_EQ(fresh.blobDirectory(), folder / "blobs");
    for (const auto& created : {folder, folder / "blobs"}) {
        struct stat info {};
        ASSERT_EQ(::stat(created.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << created;
    }

    SQLiteDatabase db((folder / "history.sqlite").string());
    EXPECT_EQ(columns(db, "items"),
              (std::vector<std::string>{"id", "hash", "kind", "title", "search", "source_bundle", "source_name",
                                        "first_at", "last_at", "copy_count", "byte_size", "img_w", "img_h",
                                        "file_count", "thumb", "pinned", "trash_batch"}));
    EXPECT_EQ(columns(db, "reps"),
              (std::vector<std::string>{"item_id", "item_index", "position", "type", "data", "file"}));
}

TEST_F(ClipStoreTest, TheSchemaIsStoredExactlyAsCreatedAndMigrated) {
    EXPECT_EQ(schema(raw()),
              (std::vector<std::string>{
                  "table items: CREATE TABLE items (\n" + itemsColumns +
                      ", pinned INTEGER NOT NULL DEFAULT 0, trash_batch INTEGER)",
                  "index sqlite_autoindex_items_1: automatic",
                  "index items_last: CREATE INDEX items_last ON items(last_at DESC)",
                  "table reps: CREATE TABLE reps (\n"
                  "    item_id INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,\n"
                  "    item_index INTEGER NOT NULL,\n"
                  "    position INTEGER NOT NULL,\n"
                  "    type TEXT NOT NULL,\n"
                  "    data BLOB,\n"
                  "    file TEXT\n"
                  ")",
                  "index reps_item: CREATE INDEX reps_item ON reps(item_id)",
              }));
    EXPECT_EQ(textOf("PRAGMA journal_mode"), "wal");
}

TEST_F(ClipStoreTest, TheSchemaTextIsSevenStatementsOnePerLine) {
    const auto& sql = ClipStore::schemaSQL();
    EXPECT_TRUE(sql.starts_with("PRAGMA journal_mode = WAL;\nPRAGMA foreign_keys = ON;\nPRAGMA synchronous = NORMAL;\n"
                                "CREATE TABLE IF NOT EXISTS items (\n" +
                                itemsColumns + ");\nCREATE INDEX IF NOT EXISTS items_last ON items(last_at DESC);\n"));
    EXPECT_TRUE(sql.ends_with(");\nCREATE INDEX IF NOT EXISTS reps_item ON reps(item_id);"));
    EXPECT_EQ(std::count(sql.begin(), sql.end(), ';'), 7);
}

TEST_F(ClipStoreTest, MigratesADatabaseWithoutTheTwoLateColumns) {
    store.reset();
    test::TemporaryDirectory old;
    {
        SQLiteDatabase db((old / "history.sqlite").string());
        db.execute("CREATE TABLE items (\n" + itemsColumns + ")");
        db.execute("INSERT INTO items (hash, kind, title, search, first_at, last_at, byte_size) "
                   "VALUES ('h', 'text', 'old entry', 'old entry\n', 10, 20, 9)");
    }
    ClipStore migrated(old.path());

    SQLiteDatabase db((old / "history.sqlite").string());
    const auto names = columns(db, "items");
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names[15], "pinned");
    EXPECT_EQ(names[16], "trash_batch");

    const auto listed = migrated.items("", ClipFilter::all, 10);
    ASSERT_EQ(listed.size(), 1u) << "the old row is neither in the trash nor lost";
    EXPECT_EQ(listed[0].title, "old entry");
    EXPECT_FALSE(listed[0].isPinned);
    EXPECT_EQ(migrated.stats(), (StoreStats{1, 9, 0}));
}

TEST_F(ClipStoreTest, ReopeningACurrentDatabaseChangesNothingInTheSchema) {
    insertText("kept");
    const auto before = schema(raw());
    reopen();
    EXPECT_EQ(schema(raw()), before);
    EXPECT_EQ(listedIDs().size(), 1u);
}

TEST_F(ClipStoreTest, TrashLeftByThePreviousRunIsGoneAfterOpening) {
    const ClipID kept = insertText("kept");
    const ClipID trashed = insert(ClipSnapshot{{{rep(PasteboardType::plainText, "big"),
                                                 rep(PasteboardType::html, bytes(ClipStore::inlineLimit + 1))}}});
    ASSERT_EQ(blobFiles().size(), 1u);
    store->trash({trashed}, std::nullopt);

    reopen();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items WHERE id = " + std::to_string(kept)), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps WHERE item_id = " + std::to_string(trashed)), 0);
    EXPECT_TRUE(blobFiles().empty());
    EXPECT_EQ(store->trash({kept}, std::nullopt), 1) << "batch numbers start again from 1";
}

TEST_F(ClipStoreTest, AFolderThatCannotBeCreatedThrowsTheFileSystemError) {
    std::ofstream(dir / "a-file") << "x";
    EXPECT_THROW(ClipStore(dir / "a-file" / "Ostrel"), std::filesystem::filesystem_error);
    EXPECT_FALSE(std::filesystem::exists(dir / "a-file" / "Ostrel"));
}

TEST_F(ClipStoreTest, ADatabaseThatIsNotSQLiteFailsWithTheSQLiteError) {
    test::TemporaryDirectory other;
    std::ofstream(other / "history.sqlite") << std::string(4096, 'x');
    try {
        ClipStore broken(other.path());
        FAIL() << "opened a file that is not a database";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code(), 26); // SQLITE_NOTADB
        EXPECT_EQ(std::string(error.what()), "SQLite 26: file is not a database");
    }
}

} // namespace
} // namespace ostrel

/*
 * Checks what constructing a ClipStore does to the folder it is given: creating or migrating the
 * database, refusing a newer one, building the listing and search parts, emptying the trash,
 * waiting for a lock, and failing with the right error. Histories of other builds are written by
 * hand into a second temporary folder, in a scope of their own so that the connection is closed
 * before the store opens. Results are then read over a fresh connection, with columns and schema
 * turning the database's structure into lists of strings that compare directly.
 */
#include "ClipStoreFixture.h"

#include "clip/ClipListing.h"
#include "clip/NewerHistoryError.h"
#include "clip/SQLiteError.h"

#include "ForkedChild.h"

#include <sys/stat.h>

#include <fstream>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> columns(SQLiteDatabase& db, const std::string& table) {
    std::vector<std::string> names;
    auto info = db.prepare("PRAGMA table_info(" + table + ")");
    while (info.step()) names.push_back(*info.row().text(1));
    return names;
}

// Every entry of the schema, or only the tables `items` and `reps` with their indexes (the entries
// the store adds for its listing, search and statistics left out).
std::vector<std::string> schema(SQLiteDatabase& db, bool tablesOnly = false) {
    std::vector<std::string> entries;
    // An index that SQLite makes for a UNIQUE column has NULL as its sql, and joining NULL with ||
    // would make the whole entry NULL; COALESCE turns it into "index sqlite_autoindex_items_1:
    // automatic" instead. Ordering by rowid lists a fresh schema in the order it was created.
    auto rows = db.prepare(std::string("SELECT type || ' ' || name || ': ' || COALESCE(sql, 'automatic') FROM "
                                       "sqlite_master") +
                           (tablesOnly ? " WHERE name IN ('items', 'reps', 'sqlite_autoindex_items_1', 'items_last', "
                                         "'reps_item')"
                                       : "") +
                           " ORDER BY rowid");
    while (rows.step()) entries.push_back(*rows.row().text(0));
    return entries;
}

// The fifteen columns of items before pinned and trash_batch were added. Tests use this text both
// to build older histories and to check the stored schema, and SQLite keeps the text of a CREATE
// statement as written, so spaces and line breaks count.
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
    // Neither level exists yet, so opening has to create the parent "data" as well as the folder
    // itself.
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
    // ALTER TABLE ADD COLUMN appends its text to the stored CREATE statement, so the two late
    // columns follow the line break that ends itemsColumns, each after a comma. SQLite leaves IF
    // NOT EXISTS out of what it stores, which is why it is absent here though schemaSQL has it.
    EXPECT_EQ(schema(raw(), true),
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
    // WAL mode is recorded in the database file, so a connection that never set it reports it too.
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
        // This history has no reps table, no late columns and no search index. The row is inserted
        // before the migration, so it gets the defaults of the added columns: pinned 0, and a NULL
        // trash_batch, which means outside the trash.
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
    // One entry of 9 bytes, none pinned: the totals must include a row that was written before the
    // store kept any.
    EXPECT_EQ(migrated.stats(), (StoreStats{1, 9, 0}));
    EXPECT_EQ(ClipListing("entry", ClipFilter::all, 10).items(db, ListingPlan::matchesFirst).size(), 1u)
        << "the search index holds the entries that were there before it";
}

TEST_F(ClipStoreTest, AHistoryCarriesTheSchemaVersionOfItsBuild) {
    EXPECT_EQ(scalar("PRAGMA user_version"), ClipStore::schemaVersion) << "a new history";
    store.reset();
    test::TemporaryDirectory old;
    {
        SQLiteDatabase db((old / "history.sqlite").string());
        // user_version is 0 in a database where it was never set, so this one counts as older than
        // the current schema.
        db.execute("CREATE TABLE items (\n" + itemsColumns + ")");
    }
    ClipStore migrated(old.path());
    SQLiteDatabase db((old / "history.sqlite").string());
    auto version = db.prepare("PRAGMA user_version");
    ASSERT_TRUE(version.step());
    EXPECT_EQ(version.row().int64(0), ClipStore::schemaVersion) << "an older history, once migrated";
}

TEST_F(ClipStoreTest, AHistoryOfANewerBuildIsRefusedAndLeftAsItIs) {
    store.reset();
    test::TemporaryDirectory newer;
    const auto database = newer / "history.sqlite";
    {
        SQLiteDatabase db(database.string());
        // The columns differ from the current ones on purpose: any attempt to migrate or read this
        // table before looking at user_version would fail in some other way or alter the file.
        db.execute("CREATE TABLE items (id INTEGER PRIMARY KEY, content_id TEXT NOT NULL, labels TEXT);\n"
                   "INSERT INTO items (content_id, labels) VALUES ('c1', 'work');\n"
                   "PRAGMA user_version = " + std::to_string(ClipStore::schemaVersion + 1) + ";");
    }
    const auto bytes = [&] {
        std::ifstream in(database, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    // A try block instead of EXPECT_THROW, because the version and the text of the error are
    // checked as well.
    try {
        ClipStore refused(newer.path());
        FAIL() << "opened a history of a newer build";
    } catch (const NewerHistoryError& error) {
        EXPECT_EQ(error.version(), ClipStore::schemaVersion + 1);
        const std::string text = error.what();
        EXPECT_NE(text.find("history.sqlite"), std::string::npos) << text;
        EXPECT_NE(text.find("version is " + std::to_string(ClipStore::schemaVersion + 1)), std::string::npos) << text;
    }
    // The journal mode is part of the file header, so this comparison would also catch a switch to
    // WAL made ahead of the version check.
    EXPECT_EQ(bytes(), before) << "nothing in it changed";
    EXPECT_FALSE(std::filesystem::exists(newer / "history.sqlite-wal"));
}

TEST_F(ClipStoreTest, AHistoryGainsTheIndexesAtOpeningInOneTransaction) {
    store.reset();
    test::TemporaryDirectory old;
    // Writes a history that has both tables and the late columns but nothing for listing, search
    // or statistics, and returns its schema as the state a failed opening has to leave behind. The
    // connection closes when the lambda returns.
    const auto older = [&] {
        SQLiteDatabase db((old / "history.sqlite").string());
        db.execute(ClipStore::schemaSQL());
        db.execute("ALTER TABLE items ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0;\n"
                   "ALTER TABLE items ADD COLUMN trash_batch INTEGER;\n"
                   "INSERT INTO items (hash, kind, title, search, first_at, last_at, byte_size, pinned) "
                   "VALUES ('a', 'text', 'pinned entry', 'pinned entry\n', 1, 2, 40, 1), "
                   "('b', 'link', 'https://example.org', 'https://example.org\nfirefox', 3, 4, 19, 0)");
        return schema(db);
    }();

    // Something in the way of the last part: nothing of the others stays either.
    {
        SQLiteDatabase db((old / "history.sqlite").string());
        // The view takes the name of the store's totals table, so creating that table fails during
        // opening.
        db.execute("CREATE VIEW items_totals AS SELECT 1");
    }
    EXPECT_THROW(ClipStore(old.path()), SQLiteError);
    {
        SQLiteDatabase db((old / "history.sqlite").string());
        auto withView = older;
        withView.push_back("view items_totals: CREATE VIEW items_totals AS SELECT 1");
        // Equal to the old schema plus the view, which comes last as the newest entry: whatever
        // opening had created before the failure was rolled back.
        EXPECT_EQ(schema(db), withView);
        db.execute("DROP VIEW items_totals");
    }

    ClipStore opened(old.path());
    // Two entries, 40 + 19 = 59 bytes, one pinned: the same history opens once the view is gone.
    EXPECT_EQ(opened.stats(), (StoreStats{2, 59, 1}));
    SQLiteDatabase db((old / "history.sqlite").string());
    // "firefox" is in the search text of the link but not in its title, so a hit shows that search
    // was indexed.
    EXPECT_EQ(ClipListing("firefox", ClipFilter::all, 10).items(db, ListingPlan::matchesFirst).size(), 1u);
    EXPECT_EQ(ClipListing("", ClipFilter::links, 10).items(db, ListingPlan::newestFirst).size(), 1u);
}

// A part missing (dropped by hand, say) may have let changes pass unseen: the next opening builds
// its group anew.
TEST_F(ClipStoreTest, AnIncompleteIndexIsBuiltAnewAtOpening) {
    insertText("kept entry", 1);
    // Each round damages one part, changes rows while it is damaged, reopens and checks search,
    // listing and totals. The store is open during the damage but is not used until it is
    // reopened.
    for (const char* breakage : {"DROP TRIGGER items_search_insert", "DROP TRIGGER items_search_update",
                                 "DROP TRIGGER items_totals_insert", "DELETE FROM items_totals",
                                 "INSERT INTO items_totals VALUES (1, 2, 3)", "DROP INDEX items_live"}) {
        SCOPED_TRACE(breakage);
        raw().execute(breakage);
        // The highest id makes a new word for each round: mended1 first, then mended2 once that
        // row has id 2. It has to be new because hash is UNIQUE and because the search below
        // expects exactly one hit.
        const std::string word = "mended" + std::to_string(scalar("SELECT MAX(id) FROM items"));
        raw().execute("INSERT INTO items (hash, kind, title, search, first_at, last_at, byte_size) VALUES ('" + word +
                      "', 'text', '" + word + "', '" + word + "\n', 5, 5, 7)");
        // Changes both the indexed text and the size of the first entry, so a missing update
        // trigger leaves the search index behind and a missing total shows in the sum.
        raw().execute("UPDATE items SET search = 'kept entry again\n', byte_size = byte_size + 1 WHERE id = 1");
        reopen();
        EXPECT_EQ(ClipListing(word, ClipFilter::all, 10).items(raw(), ListingPlan::matchesFirst).size(), 1u);
        EXPECT_EQ(ClipListing("again", ClipFilter::all, 10).items(raw(), ListingPlan::matchesFirst).size(), 1u);
        EXPECT_EQ(ClipListing("kept entry", ClipFilter::all, 10).items(raw(), ListingPlan::newestFirst).size(), 1u);
        // Counted from the rows themselves, with nothing in the trash or pinned. After the first
        // round that is 2 entries and 11 + 7 = 18 bytes: "kept entry" with its 10 bytes grown by
        // one, and the new row's 7.
        EXPECT_EQ(store->stats(), (StoreStats{scalar("SELECT COUNT(*) FROM items"),
                                              scalar("SELECT SUM(byte_size) FROM items"), 0}));
    }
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
    // Asked of the table itself, since a listing leaves trashed entries out and would look right
    // even if the row were still there.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items WHERE id = " + std::to_string(kept)), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps WHERE item_id = " + std::to_string(trashed)), 0);
    EXPECT_TRUE(blobFiles().empty());
    EXPECT_EQ(store->trash({kept}, std::nullopt), 1) << "batch numbers start again from 1";
}

// A backup tool or the sqlite3 shell holds the history's write lock as the program starts, with entries
// left in the trash for opening to delete; the lock goes once opening has begun to wait.
TEST_F(ClipStoreTest, OpeningWaitsForAnotherProgramsLockAndEmptiesTheTrashOnceItGoes) {
    const ClipID kept = insertText("kept");
    store->trash({insertText("trashed")}, std::nullopt);
    // Closed before the child is started, because a SQLite connection must not be carried across a
    // fork.
    store.reset();
    const std::string database = (dir / "history.sqlite").string();
    test::ForkedChild otherProgram([&] {
        // Held until the process ends.
        auto* held = new SQLiteDatabase(database);
        // BEGIN IMMEDIATE takes the write lock at once, without writing anything. The connection
        // is left undeleted because destroying it at the end of the lambda would give the lock up
        // before the store tries to open.
        held->execute("BEGIN IMMEDIATE");
        return char{1};
    });
    // The store may open only after the child reports that it holds the lock; otherwise opening
    // could finish without having to wait.
    ASSERT_TRUE(otherProgram.ready());

    int waits = 0;
    // The callback runs when opening finds the database locked, and killing the child there is
    // what frees the lock. With a limit of an hour, the wait ends because the lock went and not
    // because time ran out. A count of 1 shows that the callback is called once for the wait, not
    // once per attempt.
    store = std::make_unique<ClipStore>(dir.path(), BlobFolder::writeAtomically, LockWait{.limit = 1h, .waiting = [&] {
                                                                                     ++waits;
                                                                                     otherProgram.kill();
                                                                                 }});
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(listedIDs(), std::vector<ClipID>{kept});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 1) << "the trash is emptied";
}

TEST_F(ClipStoreTest, AFolderThatCannotBeCreatedThrowsTheFileSystemError) {
    // A plain file stands where a parent folder is needed, so creating the folder below it cannot
    // succeed.
    std::ofstream(dir / "a-file") << "x";
    EXPECT_THROW(ClipStore(dir / "a-file" / "Ostrel"), std::filesystem::filesystem_error);
    EXPECT_FALSE(std::filesystem::exists(dir / "a-file" / "Ostrel"));
}

TEST_F(ClipStoreTest, ADatabaseThatIsNotSQLiteFailsWithTheSQLiteError) {
    test::TemporaryDirectory other;
    // The file needs content: SQLite accepts a file of zero length as a new, empty database, while
    // 4096 bytes without its header are rejected. The temporary stream is closed at the end of the
    // statement, before the store opens the file.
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

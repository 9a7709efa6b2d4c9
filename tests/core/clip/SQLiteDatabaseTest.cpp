/*
 * Checks the wrapper around an SQLite connection against real database files: binding and reading
 * values, the errors it throws, its transactions, and how it waits for a lock. Values go in
 * through bind and come back through row, with NULL, empty and zero bytes kept apart. The
 * transaction tests look at both ends, whether the rows are there afterwards and whether the
 * connection is back in autocommit mode; two of them also record the statements that were run. For
 * the lock tests a second connection to the same file plays the other program.
 */
#include "TemporaryDirectory.h"
#include "clip/SQLiteDatabase.h"
#include "clip/SQLiteError.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Value = Statement::Value;

class SQLiteDatabaseTest : public ::testing::Test {
protected:
    // The same file for each connection a test opens, which is what lets two of them compete for
    // one lock.
    std::string path() const { return (dir / "test.sqlite").string(); }

    std::int64_t count(SQLiteDatabase& db, const std::string& table) {
        auto statement = db.prepare("SELECT COUNT(*) FROM " + table);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has a
        // result.
        EXPECT_TRUE(statement.step());
        return statement.row().int64(0);
    }

    // Records the text of every statement the connection runs.
    static void trace(SQLiteDatabase& db, std::vector<std::string>& log) {
        // SQLite takes a plain function pointer, so the lambda captures nothing and gets the log
        // through the context pointer. The log must therefore live for as long as the connection
        // runs statements. The text arrives as it was prepared, with placeholders not filled in.
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void*, void* sql) {
                static_cast<std::vector<std::string>*>(context)->emplace_back(static_cast<const char*>(sql));
                return 0;
            },
            &log);
    }

    test::TemporaryDirectory dir;
};

TEST_F(SQLiteDatabaseTest, EmptyBytesStoreAZeroLengthBlobAndNullReadsAbsent) {
    SQLiteDatabase db(path());
    db.execute("CREATE TABLE t (n INTEGER, b BLOB)");
    auto insert = db.prepare("INSERT INTO t (n, b) VALUES (?, ?)");
    // One statement serves all three rows, so bind has to make it ready to run again after a step.
    insert.bind({1, Bytes{}}).step();
    insert.bind({2, Statement::Null{}}).step();
    insert.bind({3, Bytes{0, 1, 2}}).step();

    auto read = db.prepare("SELECT typeof(b), b FROM t ORDER BY n");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.row().text(0), "blob");
    // An empty blob reads as empty bytes and NULL as no value. SQLite returns a null pointer for
    // both, so the type has to tell them apart.
    EXPECT_EQ(read.row().blob(1), Bytes{});
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.row().text(0), "null");
    EXPECT_EQ(read.row().blob(1), std::nullopt);
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.row().blob(1), (Bytes{0, 1, 2}));
    EXPECT_FALSE(read.step());
}

TEST_F(SQLiteDatabaseTest, TextKeepsEveryByteIncludingNul) {
    SQLiteDatabase db(path());
    db.execute("CREATE TABLE t (s TEXT)");
    // 6 + 1 + 5 bytes; without the length the string would end at the zero byte.
    const std::string text("before\0after", 12);
    db.prepare("INSERT INTO t (s) VALUES (?)").bind({text}).step();

    auto read = db.prepare("SELECT s, length(CAST(s AS BLOB)) FROM t");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.row().text(0), text);
    // On a text, length() would stop at the zero character and give 6, hence the cast.
    EXPECT_EQ(read.row().int64(1), 12);
}

TEST_F(SQLiteDatabaseTest, RebindingWithAShorterListLeavesTheRestNull) {
    SQLiteDatabase db(path());
    db.execute("CREATE TABLE t (a, b, c)");
    auto insert = db.prepare("INSERT INTO t (a, b, c) VALUES (?, ?, ?)");
    insert.bind({1, 2.5, "x"}).step();
    // Resetting a statement in SQLite keeps its old bindings, so without clearing them this row
    // would take over 2.5 and "x" from the one before.
    insert.bind({4}).step();

    auto read = db.prepare("SELECT a, b, c FROM t ORDER BY a");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.row().int64(0), 1);
    EXPECT_EQ(read.row().real(1), 2.5);
    EXPECT_EQ(read.row().text(2), "x");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.row().int64(0), 4);
    EXPECT_TRUE(read.row().isNull(1));
    EXPECT_EQ(read.row().real(1), 0.0) << "NULL reads as 0.0";
    EXPECT_EQ(read.row().int64(2), 0) << "NULL reads as 0";
    EXPECT_EQ(read.row().optionalInt64(2), std::nullopt);
    EXPECT_EQ(read.row().text(2), std::nullopt);
}

TEST_F(SQLiteDatabaseTest, OptionalValuesBindNullWhenAbsent) {
    SQLiteDatabase db(path());
    db.execute("CREATE TABLE t (a, b)");
    const std::optional<std::string> none;
    const std::optional<std::int64_t> seven = 7;
    db.prepare("INSERT INTO t (a, b) VALUES (?, ?)").bind({none, seven}).step();

    auto read = db.prepare("SELECT typeof(a), b FROM t");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.row().text(0), "null");
    EXPECT_EQ(read.row().optionalInt64(1), 7);
}

TEST_F(SQLiteDatabaseTest, PreparingATextWithoutAStatementFailsWithCodeZero) {
    SQLiteDatabase db(path());
    // SQLite does not treat these texts as errors: it reports success and hands back no statement.
    // The wrapper has to notice that itself, which is why the code is 0.
    for (const std::string sql : {"", "   ", "-- only a comment"}) {
        try {
            db.prepare(sql);
            ADD_FAILURE() << "no error for '" << sql << "'";
        } catch (const SQLiteError& error) {
            EXPECT_EQ(error.code(), 0) << sql;
        }
    }
}

TEST_F(SQLiteDatabaseTest, AWriteThatReturnsARowCountsAsSuccess) {
    SQLiteDatabase db(path());
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v)");
    // With RETURNING the first step ends on a row and not on completion. SQLite has made the
    // change by then, so a single step is enough and its true result is no failure.
    auto insert = db.prepare("INSERT INTO t (v) VALUES (?) RETURNING id");
    EXPECT_TRUE(insert.bind({"a"}).step());
    EXPECT_EQ(db.lastInsertRowID(), 1);
    auto update = db.prepare("UPDATE t SET v = ? RETURNING v");
    EXPECT_TRUE(update.bind({"b"}).step());
}

TEST_F(SQLiteDatabaseTest, ErrorsCarryTheCodeAndMessage) {
    SQLiteDatabase db(path());
    db.execute("CREATE TABLE t (v TEXT NOT NULL UNIQUE)");
    db.prepare("INSERT INTO t (v) VALUES (?)").bind({"x"}).step();

    try {
        db.prepare("INSERT INTO t (v) VALUES (?)").bind({"x"}).step();
        FAIL() << "duplicate accepted";
    } catch (const SQLiteError& error) {
        // The primary code for a broken constraint. The extended code for UNIQUE would be 2067,
        // that is 19 + 8 * 256.
        EXPECT_EQ(error.code(), 19);
        EXPECT_EQ(error.message(), "UNIQUE constraint failed: t.v");
        EXPECT_STREQ(error.what(), "SQLite 19: UNIQUE constraint failed: t.v");
        EXPECT_EQ(error.description(), error.what());
    }
    try {
        db.execute("BOGUS STATEMENT");
        FAIL() << "syntax error accepted";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code(), SQLITE_ERROR);
        EXPECT_EQ(error.message(), "near \"BOGUS\": syntax error");
    }
    // Just the first row is there: neither the duplicate nor the syntax error has left anything
    // behind.
    EXPECT_EQ(count(db, "t"), 1) << "the connection stays usable";
}

TEST_F(SQLiteDatabaseTest, OpeningAPathThatCannotBeCreatedFails) {
    try {
        // SQLite creates a missing database file but not a missing folder.
        SQLiteDatabase db((dir / "missing" / "test.sqlite").string());
        FAIL() << "opened";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code(), SQLITE_CANTOPEN);
        EXPECT_EQ(error.message(), "unable to open database file");
    }
}

TEST_F(SQLiteDatabaseTest, TransactionCommitsTheBodyAndReturnsItsResult) {
    SQLiteDatabase db(path());
    db.execute("CREATE TABLE t (v)");
    const int result = db.transaction([&] {
        db.prepare("INSERT INTO t (v) VALUES (1)").step();
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(count(db, "t"), 1);
    // Autocommit is on again, so no transaction has been left open.
    EXPECT_TRUE(sqlite3_get_autocommit(db.handle()));
}

TEST_F(SQLiteDatabaseTest, AFailingBodyIsRolledBackAndItsErrorRethrown) {
    SQLiteDatabase db(path());
    db.execute("CREATE TABLE t (v)");
    // The row is written before the throw, so a count of zero shows that it was undone. The caller
    // must get the original logic_error and not an SQLiteError.
    EXPECT_THROW(db.transaction([&] {
        db.prepare("INSERT INTO t (v) VALUES (1)").step();
        throw std::logic_error("body failed");
    }),
                 std::logic_error);
    EXPECT_EQ(count(db, "t"), 0);
    EXPECT_TRUE(sqlite3_get_autocommit(db.handle()));
}

TEST_F(SQLiteDatabaseTest, AFailedBeginRunsNothingAndSendsNoRollback) {
    // With a limit of zero a held lock fails at once, so the test need not wait.
    SQLiteDatabase db(path(), LockWait{.limit = 0ms});
    db.execute("PRAGMA journal_mode = WAL; CREATE TABLE t (v)");
    SQLiteDatabase other(path());
    other.execute("BEGIN IMMEDIATE");

    std::vector<std::string> log;
    trace(db, log);
    bool ran = false;
    try {
        db.transaction([&] { ran = true; });
        FAIL() << "BEGIN IMMEDIATE succeeded while another connection holds the write lock";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code(), SQLITE_BUSY);
    }
    EXPECT_FALSE(ran);
    // No transaction was begun, so there is nothing to roll back. A ROLLBACK here would fail
    // itself and could hide the busy error.
    EXPECT_EQ(log, std::vector<std::string>{"BEGIN IMMEDIATE"});
    EXPECT_TRUE(sqlite3_get_autocommit(db.handle()));
    other.execute("ROLLBACK");
}

// Another program holds the write lock (here a second connection, which lets go once the first has
// begun to wait): the statement waits for it and then succeeds.
TEST_F(SQLiteDatabaseTest, AStatementWaitsForAnotherConnectionsLockAndGoesOnOnceItGoes) {
    {
        // WAL mode is stored in the file, so the connections opened later use it too. This one is
        // closed at the end of the block and takes no part in the contest for the lock.
        SQLiteDatabase setUp(path());
        setUp.execute("PRAGMA journal_mode = WAL; CREATE TABLE t (v)");
    }
    SQLiteDatabase other(path());
    // The insert stays uncommitted until the waiting callback below commits it.
    other.execute("BEGIN IMMEDIATE; INSERT INTO t VALUES ('theirs')");
    int waits = 0;
    // A bound far beyond any test's run: the statement ends because the lock goes, not because time runs out.
    SQLiteDatabase db(path(), LockWait{.limit = 1h, .waiting = [&] {
                                            ++waits;
                                            other.execute("COMMIT");
                                        }});
    // The transaction opens with BEGIN IMMEDIATE, so it is here that the wait happens, before the
    // body runs.
    db.transaction([&] { db.execute("INSERT INTO t VALUES ('ours')"); });
    EXPECT_EQ(waits, 1);
    // Both rows count: theirs, committed during the wait, and ours.
    EXPECT_EQ(count(db, "t"), 2);
}

TEST_F(SQLiteDatabaseTest, ALockThatStaysFailsWithBusyOnceTheLimitHasPassed) {
    {
        SQLiteDatabase setUp(path());
        setUp.execute("PRAGMA journal_mode = WAL; CREATE TABLE t (v)");
    }
    SQLiteDatabase other(path());
    other.execute("BEGIN IMMEDIATE");
    // Zero means no waiting at all, 50 ms a wait that runs out.
    for (const auto limit : {0ms, 50ms}) {
        int waits = 0;
        SQLiteDatabase db(path(), LockWait{.limit = limit, .waiting = [&] { ++waits; }});
        const auto start = std::chrono::steady_clock::now();
        try {
            db.execute("INSERT INTO t VALUES (1)");
            ADD_FAILURE() << "written under another connection's lock";
        } catch (const SQLiteError& error) {
            EXPECT_EQ(error.code(), SQLITE_BUSY);
        }
        // A busy error before the limit has passed would mean the wait was cut short.
        EXPECT_GE(std::chrono::steady_clock::now() - start, limit);
        // The callback reports that a wait has begun, once for the whole wait and not for each new
        // attempt. With a limit of zero it is not called.
        EXPECT_EQ(waits, limit > 0ms ? 1 : 0) << limit.count();
        // In WAL mode a reader is not held up by the writer, so this count works while the other
        // connection still has the lock.
        EXPECT_EQ(count(db, "t"), 0);
    }
    other.execute("ROLLBACK");
}

TEST_F(SQLiteDatabaseTest, AFailedCommitIsRolledBackAndItsErrorThrown) {
    SQLiteDatabase db(path());
    db.execute("PRAGMA foreign_keys = ON;"
               "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
               "CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    std::vector<std::string> log;
    trace(db, log);
    try {
        db.transaction([&] { db.prepare("INSERT INTO child (p) VALUES (7)").step(); });
        FAIL() << "a dangling reference was committed";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code(), SQLITE_CONSTRAINT);
        EXPECT_EQ(error.message(), "FOREIGN KEY constraint failed");
    }
    // SQLite keeps the transaction open after such a failed COMMIT, so the ROLLBACK has to follow;
    // without it the dangling row would still be pending and the next BEGIN would fail.
    EXPECT_EQ(log, (std::vector<std::string>{"BEGIN IMMEDIATE", "INSERT INTO child (p) VALUES (7)", "COMMIT",
                                             "ROLLBACK"}));
    EXPECT_TRUE(sqlite3_get_autocommit(db.handle()));
    EXPECT_EQ(count(db, "child"), 0);
}

TEST(PlaceholderListTest, JoinsOneMarkPerValue) {
    // The parentheses are part of the result, so it can stand directly after IN in a query.
    EXPECT_EQ(placeholderList(1), "(?)");
    EXPECT_EQ(placeholderList(3), "(?,?,?)");
}

} // namespace
} // namespace ostrel

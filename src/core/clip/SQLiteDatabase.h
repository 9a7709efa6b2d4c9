#pragma once

#include "clip/Statement.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;

namespace ostrel {

// How long a statement waits for a lock that another connection holds (often another program: a backup
// tool, the sqlite3 shell) before it fails with SQLITE_BUSY: it tries again after growing pauses of at
// most 100 ms until `limit` has passed since its first try. `waiting`, when set, is called on the
// connection's thread as a statement begins to wait; it must not throw.
struct LockWait {
    static constexpr std::chrono::milliseconds defaultLimit{5000};

    std::chrono::milliseconds limit = defaultLimit;
    std::function<void()> waiting = {};
};

// One SQLite connection, opened read-write (created when missing) without SQLite's per-connection
// mutex: its owner uses it and its statements from one thread at a time. Closed when it goes away.
// Beside the handle it keeps only how it waits for another connection's lock: no statement cache, no
// transaction depth.
class SQLiteDatabase {
public:
    explicit SQLiteDatabase(const std::string& path, LockWait lockWait = {});
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;
    ~SQLiteDatabase();

    // Runs one or more statements separated by semicolons, ignoring any rows they return.
    void execute(const std::string& sql);

    // Compiles the first statement of the text; a text without a statement fails with code 0.
    Statement prepare(std::string_view sql) const;

    std::int64_t lastInsertRowID() const;

    // Runs the body inside BEGIN IMMEDIATE … COMMIT and returns its result once the COMMIT succeeded.
    // A failing BEGIN is thrown as it is; a failing body or COMMIT is rolled back (the ROLLBACK's own
    // error is discarded) and its error rethrown.
    template <typename Body>
    std::invoke_result_t<Body&> transaction(Body&& body) {
        execute("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
                body();
                execute("COMMIT");
            } else {
                auto result = body();
                execute("COMMIT");
                return result;
            }
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }

    std::string errorMessage() const;
    sqlite3* handle() const { return handle_; }

private:
    void rollbackQuietly() noexcept;
    // SQLite's busy handler: whether to try again after the `tries`-th failed try of one statement.
    static int onBusy(void* database, int tries) noexcept;

    sqlite3* handle_ = nullptr;
    LockWait lockWait_;
    std::chrono::steady_clock::time_point busySince_;
};

} // namespace ostrel

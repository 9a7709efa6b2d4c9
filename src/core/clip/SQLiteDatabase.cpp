/*
 * Wraps one SQLite connection and turns failing result codes into SQLiteError. Statements from
 * prepare() point back to this object for their error texts, so they must go before it does. While
 * another connection holds a lock, SQLite calls onBusy() from inside the running call, which
 * sleeps there or gives up.
 */
#include "clip/SQLiteDatabase.h"

#include "clip/SQLiteError.h"

#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace ostrel {

namespace {

// The pause before the next try: 1, 2, 4, … ms, at most 100 ms.
std::chrono::milliseconds pauseAfter(int tries) {
    constexpr std::chrono::milliseconds longest{100};
    // From 7 tries on, doubling would give 128 ms or more; the early exit also keeps the shift
    // within int.
    return tries >= 7 ? longest : std::min(longest, std::chrono::milliseconds{1 << tries});
}

} // namespace

SQLiteDatabase::SQLiteDatabase(const std::string& path, LockWait lockWait) : lockWait_(std::move(lockWait)) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (result != SQLITE_OK) {
        // A failed open usually still yields a handle, so its message is copied before the handle
        // is closed.
        std::string message = db != nullptr ? sqlite3_errmsg(db) : "open failed";
        sqlite3_close(db);
        throw SQLiteError(result, std::move(message));
    }
    handle_ = db;
    // SQLite keeps this pointer, so the object must stay at its address while the connection is
    // open.
    sqlite3_busy_handler(handle_, &SQLiteDatabase::onBusy, this);
}

SQLiteDatabase::~SQLiteDatabase() { sqlite3_close(handle_); }

void SQLiteDatabase::execute(const std::string& sql) {
    char* error = nullptr;
    const int result = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &error);
    if (result == SQLITE_OK) return;
    std::string message = error != nullptr ? error : "exec failed";
    sqlite3_free(error);
    throw SQLiteError(result, std::move(message));
}

Statement SQLiteDatabase::prepare(std::string_view sql) const {
    sqlite3_stmt* stmt = nullptr;
    const int result =
        sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (result != SQLITE_OK) throw SQLiteError(result, errorMessage());
    // Empty text or a lone comment compiles to no statement yet reports SQLITE_OK.
    if (stmt == nullptr) throw SQLiteError(0, errorMessage());
    return Statement(stmt, *this);
}

std::int64_t SQLiteDatabase::lastInsertRowID() const { return sqlite3_last_insert_rowid(handle_); }

std::string SQLiteDatabase::errorMessage() const { return sqlite3_errmsg(handle_); }

int SQLiteDatabase::onBusy(void* database, int tries) noexcept {
    auto& self = *static_cast<SQLiteDatabase*>(database);
    const auto now = std::chrono::steady_clock::now();
    // The count starts at 0 for each new wait, which restarts the clock.
    if (tries == 0) self.busySince_ = now;
    const auto waited = now - self.busySince_;
    if (waited >= self.lockWait_.limit) return 0;
    if (tries == 0 && self.lockWait_.waiting) {
        try {
            self.lockWait_.waiting();
        } catch (...) {
            // Hearing of the wait is no part of it.
        }
    }
    // The last pause shrinks to the time left; under 1 ms truncates to 0 and is raised to 1.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(self.lockWait_.limit - waited);
    std::this_thread::sleep_for(std::max(std::chrono::milliseconds{1}, std::min(pauseAfter(tries), left)));
    return 1;
}

void SQLiteDatabase::rollbackQuietly() noexcept {
    try {
        execute("ROLLBACK");
    } catch (...) {
        // The first error is the one that matters; a failed ROLLBACK adds nothing to it.
    }
}

} // namespace ostrel

#include "clip/SQLiteDatabase.h"

#include "clip/SQLiteError.h"

#include <sqlite3.h>

namespace ostrel {

SQLiteDatabase::SQLiteDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (result != SQLITE_OK) {
        std::string message = db != nullptr ? sqlite3_errmsg(db) : "open failed";
        sqlite3_close(db);
        throw SQLiteError(result, std::move(message));
    }
    handle_ = db;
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
    if (stmt == nullptr) throw SQLiteError(0, errorMessage());
    return Statement(stmt, *this);
}

std::int64_t SQLiteDatabase::lastInsertRowID() const { return sqlite3_last_insert_rowid(handle_); }

std::string SQLiteDatabase::errorMessage() const { return sqlite3_errmsg(handle_); }

void SQLiteDatabase::rollbackQuietly() noexcept {
    try {
        execute("ROLLBACK");
    } catch (...) {
        // The first error is the one that matters; a failed ROLLBACK adds nothing to it.
    }
}

} // namespace ostrel

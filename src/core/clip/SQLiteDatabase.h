#pragma once

#include "clip/Statement.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;

namespace ostrel {

// One SQLite connection, opened read-write (created when missing) without SQLite's per-connection
// mutex: its owner uses it and its statements from one thread at a time. Closed when it goes away.
// It keeps no state beyond the handle: no statement cache, no transaction depth.
class SQLiteDatabase {
public:
    explicit SQLiteDatabase(const std::string& path);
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

    sqlite3* handle_ = nullptr;
};

} // namespace ostrel

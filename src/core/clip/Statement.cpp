/*
 * Carries values between C++ and a prepared SQLite statement. A caller binds parameters, steps,
 * and reads columns through a Row, which shares the statement's handle without owning it.
 * Statement alone finalizes the handle, and moving passes that duty on. The database pointer
 * serves only to fetch the error text when a step fails.
 */
#include "clip/Statement.h"

#include "clip/SQLiteDatabase.h"
#include "clip/SQLiteError.h"

#include <sqlite3.h>

#include <utility>

namespace ostrel {

namespace {

// Any non-null pointer will do for a zero-length blob: a null one would bind NULL instead.
const std::uint8_t emptyBlob = 0;

// SQLITE_TRANSIENT makes SQLite copy text and blobs during the call, so the values may be
// destroyed before the statement is stepped.
void bindOne(sqlite3_stmt* stmt, int index, const Statement::Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int64_t>) {
                sqlite3_bind_int64(stmt, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                sqlite3_bind_double(stmt, index, v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                // Bound with its byte count so that text holding U+0000 is kept whole.
                sqlite3_bind_text64(stmt, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            } else if constexpr (std::is_same_v<T, Bytes>) {
                const void* data = v.empty() ? &emptyBlob : v.data();
                sqlite3_bind_blob64(stmt, index, data, v.size(), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(stmt, index);
            }
        },
        value.variant());
}

} // namespace

bool Row::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Row::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

std::optional<std::int64_t> Row::optionalInt64(int column) const {
    if (isNull(column)) return std::nullopt;
    return sqlite3_column_int64(stmt_, column);
}

double Row::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::optional<std::string> Row::text(int column) const {
    if (isNull(column)) return std::nullopt;
    // The text is fetched before its size, since fetching may convert the column to UTF-8 and
    // change its byte count.
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const auto count = sqlite3_column_bytes(stmt_, column);
    if (chars == nullptr || count <= 0) return std::string();
    return std::string(chars, static_cast<std::size_t>(count));
}

std::optional<Bytes> Row::blob(int column) const {
    if (isNull(column)) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    const auto count = sqlite3_column_bytes(stmt_, column);
    // SQLite returns a null pointer for a zero-length blob; real NULLs were already sorted out
    // above.
    if (bytes == nullptr || count <= 0) return Bytes();
    return Bytes(bytes, bytes + count);
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), db_(other.db_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    // Without this check, a self-move would finalize the handle and then keep the dead pointer.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        db_ = other.db_;
    }
    return *this;
}

// A moved-from statement holds nullptr, which sqlite3_finalize ignores.
Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(const std::vector<Value>& values) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset. Resetting
    // keeps the old bindings, hence the separate clearing.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    int index = 1;
    for (const auto& value : values) bindOne(stmt_, index++, value);
    return *this;
}

bool Statement::step() {
    const int result = sqlite3_step(stmt_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    // The message is read at once, because a later call on the same connection can replace it.
    throw SQLiteError(result, db_->errorMessage());
}

// A count of 3 gives "(?,?,?)"; 0 gives "()", which SQLite accepts as an empty list that matches
// nothing.
std::string placeholderList(std::size_t count) {
    std::string list = "(";
    for (std::size_t i = 0; i < count; ++i) list += i == 0 ? "?" : ",?";
    list += ")";
    return list;
}

} // namespace ostrel

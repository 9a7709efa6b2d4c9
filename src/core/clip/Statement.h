#pragma once

#include "base/Bytes.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace ostrel {

class SQLiteDatabase;

// The current result row of a statement that has just stepped onto a row. Valid until the statement
// steps again or goes away. Columns are numbered from 0.
class Row {
public:
    explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}

    bool isNull(int column) const;
    std::int64_t int64(int column) const;                        // NULL reads as 0
    std::optional<std::int64_t> optionalInt64(int column) const; // absent when NULL
    double real(int column) const;                               // NULL reads as 0.0
    std::optional<std::string> text(int column) const;           // every byte, U+0000 included
    std::optional<Bytes> blob(int column) const;                 // absent when NULL, empty when 0 bytes

private:
    sqlite3_stmt* stmt_;
};

// A prepared statement with positional parameters. Finalized when it goes away; it never outlives the
// database that prepared it.
class Statement {
public:
    struct Null {
        bool operator==(const Null&) const = default;
    };

    // One parameter value. Converts implicitly from the C++ types the store binds; an absent optional
    // binds NULL.
    class Value {
    public:
        Value(std::int64_t v) : value_(v) {}
        Value(int v) : value_(static_cast<std::int64_t>(v)) {}
        Value(bool v) : value_(static_cast<std::int64_t>(v ? 1 : 0)) {}
        Value(double v) : value_(v) {}
        Value(std::string v) : value_(std::move(v)) {}
        Value(std::string_view v) : value_(std::string(v)) {}
        Value(const char* v) : value_(std::string(v)) {}
        Value(Bytes v) : value_(std::move(v)) {}
        Value(Null v) : value_(v) {}
        Value(std::nullopt_t) : value_(Null{}) {}
        template <typename T>
        Value(const std::optional<T>& v) : value_(Null{}) {
            if (v) *this = Value(*v);
        }

        using Variant = std::variant<std::int64_t, double, std::string, Bytes, Null>;
        const Variant& variant() const { return value_; }

    private:
        Variant value_;
    };

    Statement(sqlite3_stmt* stmt, const SQLiteDatabase& db) : stmt_(stmt), db_(&db) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    // Resets the statement, clears every binding and binds the values to parameters 1, 2, …; the
    // parameters the list does not reach are NULL.
    Statement& bind(const std::vector<Value>& values);
    Statement& bind(std::initializer_list<Value> values) { return bind(std::vector<Value>(values)); }

    // True when a row is available, false when the statement has finished; any other result throws.
    bool step();

    Row row() const { return Row(stmt_); }

    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3_stmt* stmt_;
    const SQLiteDatabase* db_;
};

// The IN list of `count` parameters: "(?,?,…,?)".
std::string placeholderList(std::size_t count);

} // namespace ostrel

#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace ostrel {

// Why a store call failed: SQLite's result code when SQLite failed, and the error's description
// ("SQLite 5: database is locked", or the file system's own text), with the system's error number
// when a file operation failed.
struct StoreError {
    std::optional<int> sqliteCode;
    std::string description;
    std::optional<int> systemCode = std::nullopt;

    bool operator==(const StoreError&) const = default;
};

// What a store call handed back: its value, or the error it threw.
template <typename T>
class StoreResult {
public:
    StoreResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    StoreResult(StoreError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }

    // Only when !ok().
    const StoreError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, StoreError> state_;
};

template <>
class StoreResult<void> {
public:
    StoreResult() = default;
    StoreResult(StoreError error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const StoreError& error() const { return *error_; }

private:
    std::optional<StoreError> error_;
};

} // namespace ostrel

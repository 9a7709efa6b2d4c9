#pragma once

#include <stdexcept>
#include <string>

namespace ostrel {

// A failure of the database layer: SQLite's result code and its message. The description (what())
// reads "SQLite <code>: <message>".
class SQLiteError : public std::runtime_error {
public:
    SQLiteError(int code, std::string message);

    int code() const { return code_; }
    const std::string& message() const { return message_; }
    std::string description() const { return what(); }

private:
    int code_;
    std::string message_;
};

} // namespace ostrel

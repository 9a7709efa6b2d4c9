/*
 * Formats the what() text from code and message, then keeps both separately.
 */
#include "clip/SQLiteError.h"

#include <utility>

namespace ostrel {

SQLiteError::SQLiteError(int code, std::string message)
    : std::runtime_error("SQLite " + std::to_string(code) + ": " + message), code_(code),
      message_(std::move(message)) {}

} // namespace ostrel

#pragma once

#include <exception>
#include <stop_token>

namespace ostrel {

// Thrown by a conversion step that noticed its run was cancelled. The per-file driver and the
// converters take it as the end of the run, never as a failure of a file.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "The conversion was cancelled."; }
};

inline void throwIfCancelled(const std::stop_token& stop) {
    if (stop.stop_requested()) throw CancellationError();
}

} // namespace ostrel

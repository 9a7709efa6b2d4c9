#pragma once

#include "clipboard/SelectionSource.h"

#include <chrono>
#include <memory>

namespace ostrel {

class XcbConnection;

// Reads another application's CLIPBOARD selection (never PRIMARY) on a private X connection, so that a
// slow or hung owner never stalls the toolkit's own connection. Every wait for the owner is bounded:
// an answer must come within `answer`, and a whole target within `transfer`; a target that times out
// counts as absent, and once the owner has missed an answer the rest of that content is given up.
// More than the caller's limit is never kept in memory: an oversized incremental transfer is drained
// and dropped so that the owner finishes cleanly.
class X11SelectionReader {
public:
    struct Limits {
        std::chrono::milliseconds answer{1000};
        std::chrono::milliseconds transfer{5000};
    };

    explicit X11SelectionReader(Limits limits);
    X11SelectionReader() : X11SelectionReader(Limits{}) {}
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // The content that owns the clipboard now. Its reads stay valid while the reader lives.
    std::shared_ptr<SelectionSource> current();

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace ostrel

#pragma once

#include "clip/ClipID.h"

namespace ostrel {

// The outcome of storing a snapshot: a new entry, a repeat of an existing one, or nothing stored.
struct InsertResult {
    enum class Outcome { inserted, bumped, skipped };

    Outcome outcome = Outcome::skipped;
    ClipID id = 0; // 0 when skipped

    static InsertResult inserted(ClipID id) { return {Outcome::inserted, id}; }
    static InsertResult bumped(ClipID id) { return {Outcome::bumped, id}; }
    static InsertResult skipped() { return {}; }

    bool operator==(const InsertResult&) const = default;
};

} // namespace ostrel

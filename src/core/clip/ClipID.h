#pragma once

#include <cstdint>

namespace ostrel {

// The identity of a history entry: its database row id.
using ClipID = std::int64_t;

} // namespace ostrel

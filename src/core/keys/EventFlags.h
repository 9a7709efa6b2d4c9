#pragma once

#include <cstdint>

namespace ostrel::EventFlags {

// The modifier flags of key events as the key monitors, the panel's key map and the system's shortcut
// tables speak them. On this platform ⌘ is Ctrl, ⌥ is Alt and ⌃ is Super.
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t function = 0x800000;

} // namespace ostrel::EventFlags

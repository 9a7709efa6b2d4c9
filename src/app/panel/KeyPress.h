#pragma once

#include <cstdint>

namespace ostrel {

// One key-down event of the history panel as its key map sees it: the positional virtual key code and
// the modifier flags (EventFlags bits; ⌘ is Ctrl, ⌥ is Alt, ⌃ is Super).
struct KeyPress {
    std::uint16_t keyCode = 0;
    std::uint64_t modifiers = 0;

    bool operator==(const KeyPress&) const = default;
};

} // namespace ostrel

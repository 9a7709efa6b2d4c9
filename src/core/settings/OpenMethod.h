#pragma once

#include <array>
#include <string_view>

namespace ostrel {

// How the history panel is opened: by pressing ⌘ (Ctrl) alone three times, or by the recorded hot key.
enum class OpenMethod { tripleCommand, shortcut };

inline constexpr std::array<OpenMethod, 2> allOpenMethods{OpenMethod::tripleCommand, OpenMethod::shortcut};

inline constexpr std::string_view rawValue(OpenMethod method) {
    return method == OpenMethod::shortcut ? "shortcut" : "tripleCommand";
}

} // namespace ostrel

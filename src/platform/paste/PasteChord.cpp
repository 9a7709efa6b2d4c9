/*
 * Chooses a paste chord by looking a window's names up in two fixed tables. The WM_CLASS class,
 * its instance and the GTK application ID are tried against one table and then the other, and a
 * window found in neither gets Ctrl+V.
 */
#include "paste/PasteChord.h"

#include "text/AsciiCase.h"

#include <array>
#include <string_view>

namespace ostrel {

namespace {

// WM_CLASS names, in lower case.
constexpr std::array<std::string_view, 5> primaryTerminals{"xterm", "uxterm", "urxvt", "rxvt", "urxvt-unicode"};
constexpr std::array<std::string_view, 27> terminals{
    // VTE-based
    "gnome-terminal", "gnome-terminal-server", "org.gnome.console", "kgx", "org.gnome.ptyxis", "ptyxis",
    "xfce4-terminal", "tilix", "com.gexperts.tilix", "terminator", "mate-terminal", "lxterminal", "sakura",
    "guake", "tilda", "roxterm",
    // Others that paste with Ctrl+Shift+V
    "konsole", "org.kde.konsole", "alacritty", "kitty", "org.wezfurlong.wezterm", "wezterm", "wezterm-gui",
    "qterminal", "terminology", "st-256color", "foot"};

template <std::size_t N>
bool names(const std::array<std::string_view, N>& table, const std::optional<std::string>& name) {
    if (!name) return false;
    // Only the window's name is lowercased, so table entries must be lower case already. The whole
    // name has to match: "XTerm" finds "xterm", while "xterm-256color" finds nothing.
    const std::string lower = asciiLowercase(*name);
    for (const auto entry : table) {
        if (entry == lower) return true;
    }
    return false;
}

} // namespace

PasteChord pasteChordFor(const WindowAppHints& window) {
    const auto any = [&](const auto& table) {
        return names(table, window.wmClassClass) || names(table, window.wmClassInstance) ||
               names(table, window.gtkApplicationID);
    };
    if (any(primaryTerminals)) return PasteChord::shiftInsertFromPrimary;
    if (any(terminals)) return PasteChord::ctrlShiftV;
    return PasteChord::ctrlV;
}

} // namespace ostrel

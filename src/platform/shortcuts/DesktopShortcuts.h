#pragma once

#include "keys/ShortcutChecker.h"
#include "shortcuts/DesktopShortcutSource.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel::DesktopShortcuts {

// Who the shortcut checker names for a combination the desktop itself uses.
inline constexpr std::string_view user = "a shortcut of your desktop (the desktop's settings > Keyboard)";

// Where the running desktop keeps its shortcuts, by the names in $XDG_CURRENT_DESKTOP (a list
// separated by colons, compared without regard to case): GNOME, Unity and Budgie read GNOME's
// GSettings, Cinnamon (X-Cinnamon) Cinnamon's, KDE $XDG_CONFIG_HOME/kglobalshortcutsrc, XFCE the
// xfconf channel in $XDG_CONFIG_HOME, else in the folders of $XDG_CONFIG_DIRS. None for other desktops.
std::vector<std::unique_ptr<DesktopShortcutSource>> sourcesFor(std::string_view currentDesktop,
                                                               const std::filesystem::path& configHome,
                                                               const std::vector<std::filesystem::path>& configDirs);

// The same for this session, from its environment.
std::vector<std::unique_ptr<DesktopShortcutSource>> ofThisSession();

// Where on the keyboard a key symbol is: its positional virtual key code, or absent when no key of the
// current layout types it.
using KeyPlace = std::function<std::optional<std::uint32_t>(std::uint32_t keysym)>;

// The combinations of the sources' shortcuts on this keyboard, each reserved for `user`; a shortcut
// whose key has no place is left out.
ShortcutChecker::Reserved userSystemShortcuts(const std::vector<std::unique_ptr<DesktopShortcutSource>>& sources,
                                              const KeyPlace& place);

} // namespace ostrel::DesktopShortcuts

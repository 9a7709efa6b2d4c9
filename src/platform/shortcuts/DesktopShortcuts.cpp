/*
 * Picks the shortcut source that fits the running desktop and turns its chords into reserved key
 * combinations. ofThisSession() gathers the environment and passes it to sourcesFor(), which does
 * the choosing from its arguments alone. The resulting sources go to userSystemShortcuts(), which
 * reads their chords and asks the caller's function where each key lies. Constructing a source and
 * reading its chords are thus separate steps.
 */
#include "shortcuts/DesktopShortcuts.h"

#include "shortcuts/GSettingsShortcuts.h"
#include "shortcuts/KdeGlobalShortcuts.h"
#include "shortcuts/XfceKeyboardShortcuts.h"
#include "text/AsciiCase.h"

#include <QStandardPaths>

#include <cstdlib>
#include <string>

namespace ostrel::DesktopShortcuts {
namespace {

// "ubuntu:GNOME" gives "ubuntu" and "gnome", in that order; empty pieces, as in "a::b", are
// dropped, and an empty list gives no names.
std::vector<std::string> desktopNames(std::string_view list) {
    std::vector<std::string> names;
    while (true) {
        const auto colon = list.find(':');
        if (const auto name = list.substr(0, colon); !name.empty()) names.push_back(asciiLowercase(name));
        // Tested after the piece is stored, so the last name, which no colon follows, is kept.
        if (colon == std::string_view::npos) return names;
        list.remove_prefix(colon + 1);
    }
}

std::vector<std::filesystem::path> configDirsOfThisSession() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    // An empty variable counts as unset, and /etc/xdg is the default of the XDG base directory
    // specification.
    std::string_view list = dirs != nullptr && *dirs != '\0' ? dirs : "/etc/xdg";
    std::vector<std::filesystem::path> folders;
    while (true) {
        const auto colon = list.find(':');
        // Relative folders are left out, as that specification asks.
        if (const auto folder = list.substr(0, colon); !folder.empty() && folder.front() == '/') folders.emplace_back(folder);
        if (colon == std::string_view::npos) return folders;
        list.remove_prefix(colon + 1);
    }
}

} // namespace

std::vector<std::unique_ptr<DesktopShortcutSource>> sourcesFor(std::string_view currentDesktop,
                                                               const std::filesystem::path& configHome,
                                                               const std::vector<std::filesystem::path>& configDirs) {
    // Ends up with one source at most: with "ubuntu:GNOME" the first name is unknown and skipped,
    // the second adds GNOME's source and ends the loop.
    std::vector<std::unique_ptr<DesktopShortcutSource>> sources;
    for (const std::string& name : desktopNames(currentDesktop)) {
        if (name == "gnome" || name == "unity" || name == "budgie") {
            sources.push_back(std::make_unique<GSettingsShortcuts>(GSettingsLayout::gnome()));
        } else if (name == "x-cinnamon" || name == "cinnamon") {
            sources.push_back(std::make_unique<GSettingsShortcuts>(GSettingsLayout::cinnamon()));
        } else if (name == "kde") {
            sources.push_back(std::make_unique<KdeGlobalShortcuts>(configHome / "kglobalshortcutsrc"));
        } else if (name == "xfce") {
            // The user's own file comes first, then the system folders in their listed order, so
            // the candidates run from highest to lowest precedence.
            std::vector<std::filesystem::path> candidates{configHome / XfceKeyboardShortcuts::channelFile};
            for (const auto& folder : configDirs) candidates.push_back(folder / XfceKeyboardShortcuts::channelFile);
            sources.push_back(std::make_unique<XfceKeyboardShortcuts>(std::move(candidates)));
        } else {
            continue;
        }
        // One desktop runs; its first known name says which.
        break;
    }
    return sources;
}

std::vector<std::unique_ptr<DesktopShortcutSource>> ofThisSession() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const std::filesystem::path configHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    // getenv gives null for an unset variable, which a string_view cannot be made from; the empty
    // text leads to no sources.
    return sourcesFor(desktop != nullptr ? desktop : "", configHome, configDirsOfThisSession());
}

ShortcutChecker::Reserved userSystemShortcuts(const std::vector<std::unique_ptr<DesktopShortcutSource>>& sources,
                                              const KeyPlace& place) {
    ShortcutChecker::Reserved reserved;
    for (const auto& source : sources) {
        for (const KeyChord& chord : source->chords()) {
            // The place is a key code of the current layout, so the result holds for that layout
            // only and has to be built anew after it changes.
            if (const auto keyCode = place(chord.keysym)) {
                reserved.emplace(KeyCombo(*keyCode, chord.modifiers), std::string(user));
            }
        }
    }
    return reserved;
}

} // namespace ostrel::DesktopShortcuts

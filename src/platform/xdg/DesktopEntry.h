#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// An application's desktop file (freedesktop Desktop Entry): what identifies, names and starts it.
struct DesktopEntry {
    std::string id;   // the desktop-file id: its path under applications/ with '/' as '-', without ".desktop"
    std::string path; // the file it was read from
    std::string name; // Name, in the user's language when the file has it
    std::optional<std::string> icon;
    std::optional<std::string> exec;
    std::optional<std::string> startupWMClass;
    bool noDisplay = false;
    bool hidden = false;
    std::vector<std::string> onlyShowIn; // the desktops (OnlyShowIn) whose menus alone list it
    std::vector<std::string> notShowIn;  // the desktops (NotShowIn) whose menus leave it out

    // Reads the [Desktop Entry] group of an application's desktop file. `locale` is the messages locale
    // (for example "de_CH.UTF-8@euro") that picks the localized Name. Absent when the text has no such
    // group, is not of Type=Application, or has no Name.
    static std::optional<DesktopEntry> parse(std::string_view text, std::string id, std::string path,
                                             std::string_view locale);

    // Whether the menus of the running desktop list it, as the desktop menu rules say: not NoDisplay,
    // and OnlyShowIn and NotShowIn weighed against `currentDesktops` ($XDG_CURRENT_DESKTOP, names
    // separated by colons; without any, an entry only for some desktops is not listed).
    bool isListedIn(std::string_view currentDesktops) const;

    // The messages locale of this process: LC_ALL, else LC_MESSAGES, else LANG.
    static std::string messagesLocale();

    bool operator==(const DesktopEntry&) const = default;
};

} // namespace ostrel

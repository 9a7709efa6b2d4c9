/*
 * Reads the text of a desktop file into a DesktopEntry and decides whether menus list it. parse
 * makes one pass over the lines, collects the unescaped keys of the first matching group in a map,
 * and only then checks the type, picks the name and fills the fields. The list values it splits
 * there are what isListedIn later weighs against the running desktop. messagesLocale reads the
 * environment for a locale in the form that parse accepts.
 */
#include "xdg/DesktopEntry.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <vector>

namespace ostrel {
namespace {

// A carriage return is cut at the end as well, so a file with CRLF line ends still matches the
// group header.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The escapes of string values: \s \n \t \r \\. Any other escape is kept as written, backslash and
// all (the format defines only these five). KConfig files (KdeGlobalShortcuts.cpp) look alike but drop the
// backslash of an unknown escape, which their lists rely on for "\,": the two stay apart on purpose.
std::string unescaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept. The check also keeps the
        // read of the following character in range.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        switch (value[++i]) {
        case 's': out.push_back(' '); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        default:
            out.push_back('\\');
            out.push_back(value[i]);
        }
    }
    return out;
}

// The locale suffixes to try for a localized key, best first: lang_COUNTRY@MODIFIER, lang_COUNTRY,
// lang@MODIFIER, lang.
std::vector<std::string> localeCandidates(std::string_view locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    std::string_view modifier;
    // The modifier comes last in a locale, so it is taken off before the encoding; cutting at the
    // dot first would lose it. "de_CH.UTF-8@euro" splits into de, CH and euro, which gives
    // de_CH@euro, de_CH, de@euro and de.
    if (const auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (const auto dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
    std::string_view lang = locale;
    std::string_view country;
    if (const auto underscore = locale.find('_'); underscore != std::string_view::npos) {
        lang = locale.substr(0, underscore);
        country = locale.substr(underscore + 1);
    }
    std::vector<std::string> result;
    std::string mod;
    if (!modifier.empty()) mod.append("@").append(modifier);
    if (!country.empty() && !modifier.empty()) result.push_back(std::string(lang) + "_" + std::string(country) + mod);
    if (!country.empty()) result.push_back(std::string(lang) + "_" + std::string(country));
    if (!modifier.empty()) result.push_back(std::string(lang) + mod);
    result.emplace_back(lang);
    return result;
}

bool isTrue(const std::string& value) { return value == "true"; }

// The strings of a list value, separated by semicolons (a trailing one ends the list).
std::vector<std::string> listOf(std::string_view value) {
    std::vector<std::string> items;
    while (!value.empty()) {
        const auto end = value.find(';');
        // Empty items are dropped, so "KDE;;GNOME;" gives just KDE and GNOME. Without a semicolon,
        // end is npos and substr takes the whole rest.
        if (const auto item = trimmed(value.substr(0, end)); !item.empty()) items.emplace_back(item);
        value = end == std::string_view::npos ? std::string_view{} : value.substr(end + 1);
    }
    return items;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text, std::string id, std::string path,
                                                std::string_view locale) {
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> keys;
    bool inGroup = false;
    bool sawGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (inGroup) break; // the group ends where the next one begins
            // Groups before the wanted one leave inGroup false, so their keys are skipped.
            // sawGroup remembers the match, which tells a file without the group from one whose
            // group is empty.
            inGroup = line == "[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string key(trimmed(line.substr(0, equals)));
        // The first of duplicate keys wins, as try_emplace leaves an existing one alone. Trimming
        // comes before unescaping, so a blank written as \s at either end of a value survives.
        keys.try_emplace(key, unescaped(trimmed(line.substr(equals + 1))));
    }
    if (!sawGroup) return std::nullopt;
    const auto value = [&](std::string_view key) -> std::optional<std::string> {
        const auto found = keys.find(key);
        if (found == keys.end()) return std::nullopt;
        return found->second;
    };
    // An absent Type compares unequal to the text, so it is refused like any other type.
    if (value("Type") != "Application") return std::nullopt;

    std::optional<std::string> name;
    // The first localized name found, in order of preference, ends the search. For "de_CH", a file
    // with only Name[de] and Name gives the former; the plain Name serves when no candidate
    // matches.
    for (const auto& candidate : localeCandidates(locale)) {
        if ((name = value("Name[" + candidate + "]"))) break;
    }
    if (!name) name = value("Name");
    if (!name || name->empty()) return std::nullopt;

    DesktopEntry entry;
    entry.id = std::move(id);
    entry.path = std::move(path);
    entry.name = *name;
    entry.icon = value("Icon");
    entry.exec = value("Exec");
    entry.startupWMClass = value("StartupWMClass");
    entry.noDisplay = isTrue(value("NoDisplay").value_or(""));
    entry.hidden = isTrue(value("Hidden").value_or(""));
    entry.onlyShowIn = listOf(value("OnlyShowIn").value_or(""));
    entry.notShowIn = listOf(value("NotShowIn").value_or(""));
    return entry;
}

bool DesktopEntry::isListedIn(std::string_view currentDesktops) const {
    if (noDisplay || hidden) return false;
    // True when at least one of the running desktops is in the list: "ubuntu:GNOME" matches a list
    // that holds GNOME. An empty currentDesktops matches nothing.
    const auto named = [&](const std::vector<std::string>& desktops) {
        std::string_view rest = currentDesktops;
        while (!rest.empty()) {
            const auto end = rest.find(':');
            const std::string_view desktop = rest.substr(0, end);
            if (!desktop.empty() && std::find(desktops.begin(), desktops.end(), desktop) != desktops.end()) return true;
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
        return false;
    };
    if (!onlyShowIn.empty() && !named(onlyShowIn)) return false;
    // Checked even after OnlyShowIn has matched, so a desktop named in both lists does not show
    // the entry.
    return !named(notShowIn);
}

std::string DesktopEntry::messagesLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to nothing counts as unset and lets the next one decide.
        if (value != nullptr && *value != '\0') return value;
    }
    return "";
}

} // namespace ostrel

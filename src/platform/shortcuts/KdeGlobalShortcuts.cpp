#include "shortcuts/KdeGlobalShortcuts.h"

#include "shortcuts/Accelerators.h"
#include "shortcuts/ShortcutFiles.h"
#include "text/WhiteSpace.h"

#include <string>

namespace ostrel {
namespace {

std::string_view trimmed(std::string_view text) { return trimmingWhiteSpace(text); }

// KConfig's escapes: \\ \t \n \r \s and \, (a comma that does not separate list entries); any other
// escaped character stands for itself. Desktop files (DesktopEntry.cpp) look alike but keep the
// backslash of an escape they do not know: the two stay apart on purpose.
std::string unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        switch (value[++i]) {
        case 't': out.push_back('\t'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 's': out.push_back(' '); break;
        default: out.push_back(value[i]);
        }
    }
    return out;
}

// The text up to the first comma that is not escaped.
std::string_view firstField(std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') ++i;
        else if (value[i] == ',') return value.substr(0, i);
    }
    return value;
}

} // namespace

std::vector<KeyChord> KdeGlobalShortcuts::chords() const {
    const auto text = readShortcutFile(file_);
    if (!text) return {};
    return parse(*text);
}

std::vector<KeyChord> KdeGlobalShortcuts::parse(std::string_view text) {
    std::vector<KeyChord> chords;
    bool launchers = false; // in a "[services][…]" group, whose values are the shortcuts alone
    bool skipped = false;   // in a group of the file's own ("[$Version]")
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            launchers = line.starts_with("[services]");
            skipped = line.starts_with("[$");
            continue;
        }
        if (skipped) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        if (key.empty() || key.starts_with("_k_friendly_name")) continue;
        const std::string_view value = trimmed(line.substr(equals + 1));
        const std::string active = unescaped(launchers ? value : firstField(value));
        std::string_view rest = active;
        while (true) {
            const auto tab = rest.find('\t');
            if (const auto chord = Accelerators::qt(trimmed(rest.substr(0, tab)))) chords.push_back(*chord);
            if (tab == std::string_view::npos) break;
            rest.remove_prefix(tab + 1);
        }
    }
    return chords;
}

} // namespace ostrel

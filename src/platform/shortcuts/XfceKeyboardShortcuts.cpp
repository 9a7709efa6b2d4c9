/*
 * Finds the first candidate file that exists and streams its XML once, collecting the accelerator
 * names of each group and set. The choice between a group's custom and default set waits until the
 * whole file is read, since the override flag may come after the accelerators it governs. Only the
 * chosen names are then turned into chords.
 */
#include "shortcuts/XfceKeyboardShortcuts.h"

#include "shortcuts/Accelerators.h"
#include "shortcuts/ShortcutFiles.h"

#include <QXmlStreamReader>

#include <map>
#include <string>
#include <system_error>

namespace ostrel {
namespace {

// A channel nests its properties three deep; anything deeper is not one we know.
constexpr int deepestProperty = 8;

// What one group's set holds: the names of its accelerators with a non-empty value, and whether
// its override flag was true.
struct Set {
    std::vector<std::string> accelerators;
    bool overrides = false;
};

} // namespace

std::vector<KeyChord> XfceKeyboardShortcuts::chords() const {
    for (const auto& candidate : candidates_) {
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) continue;
        const auto text = readShortcutFile(candidate);
        // An existing file that cannot be read ends the search with no chords; later candidates
        // are not tried.
        if (!text) return {};
        return parse(*text).value_or(std::vector<KeyChord>{});
    }
    return {};
}

std::optional<std::vector<KeyChord>> XfceKeyboardShortcuts::parse(std::string_view xml) {
    // The reader works on the caller's bytes without copying them, so xml must outlive it.
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size())));
    // The names of the properties we are inside of: group ("commands", "xfwm4"), set ("default",
    // "custom"), accelerator.
    std::vector<std::string> path;
    std::map<std::string, Set> sets; // by "group/set"
    bool inChannel = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto attributes = reader.attributes();
            if (!inChannel) {
                if (reader.name() != u"channel" || attributes.value(QStringLiteral("name")) != u"xfce4-keyboard-shortcuts") return std::nullopt;
                inChannel = true;
                continue;
            }
            if (reader.name() != u"property") {
                // Skipping to the matching end tag keeps properties nested in a foreign element
                // off the path.
                reader.skipCurrentElement();
                continue;
            }
            // Eight open properties are accepted; a ninth makes the whole text absent.
            if (path.size() >= deepestProperty) return std::nullopt;
            path.push_back(attributes.value(QStringLiteral("name")).toString().toStdString());
            // Only the third level names accelerators: inside "commands" and "custom", a property
            // fills the set "commands/custom". Shallower and deeper ones just keep the path in
            // step with the end tags.
            if (path.size() != 3) continue;
            Set& set = sets[path[0] + "/" + path[1]];
            const auto type = attributes.value(QStringLiteral("type"));
            const auto value = attributes.value(QStringLiteral("value"));
            if (path[2] == "override" && type == u"bool") set.overrides = value == u"true";
            else if (type == u"string" && !value.isEmpty()) set.accelerators.push_back(path[2]);
        } else if (reader.isEndElement() && !path.empty() && reader.name() == u"property") {
            path.pop_back();
        }
    }
    // Truncated or malformed XML gives nothing at all, not the part read so far.
    if (reader.hasError() || !inChannel) return std::nullopt;

    std::vector<KeyChord> chords;
    for (const char* group : {"commands", "xfwm4"}) {
        const auto custom = sets.find(std::string(group) + "/custom");
        // A custom set with the flag but no accelerators still replaces the default, so that group
        // yields no chords.
        const bool useCustom = custom != sets.end() && custom->second.overrides;
        const auto chosen = useCustom ? custom : sets.find(std::string(group) + "/default");
        if (chosen == sets.end()) continue;
        for (const auto& accelerator : chosen->second.accelerators) {
            if (const auto chord = Accelerators::gtk(accelerator)) chords.push_back(*chord);
        }
    }
    return chords;
}

} // namespace ostrel

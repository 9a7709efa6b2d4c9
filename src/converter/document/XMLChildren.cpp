#include "document/XMLChildren.h"

#include <algorithm>

namespace ostrel {

namespace {

struct Tag {
    std::string_view name;
    std::size_t begin = 0;
    std::size_t end = 0;  // past the '>'
    bool closing = false;
    bool empty = false;   // it closes itself
};

// The end of a construct that starts at `at` and ends with `terminator`; npos when it does not.
std::size_t endOf(std::string_view xml, std::size_t at, std::string_view terminator) {
    const std::size_t found = xml.find(terminator, at);
    return found == std::string_view::npos ? found : found + terminator.size();
}

// Past the first '>' from `at` outside quotes (and, with `brackets`, outside square brackets, as in a
// document type declaration); npos when there is none.
std::size_t tagEnd(std::string_view xml, std::size_t at, bool brackets) {
    char quote = 0;
    int depth = 0;
    for (; at < xml.size(); ++at) {
        const char c = xml[at];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (brackets && (c == '[' || c == ']')) {
            depth += c == '[' ? 1 : -1;
        } else if (c == '>' && depth <= 0) {
            return at + 1;
        }
    }
    return std::string_view::npos;
}

// The next start or end tag from `at`, which goes past it; absent at the end of the text. Sets
// `broken` when a construct does not end.
std::optional<Tag> nextTag(std::string_view xml, std::size_t& at, bool& broken) {
    while (true) {
        const std::size_t open = xml.find('<', at);
        if (open == std::string_view::npos) {
            at = xml.size();
            return std::nullopt;
        }
        const std::string_view rest = xml.substr(open);
        std::size_t end = std::string_view::npos;
        if (rest.starts_with("<!--")) {
            end = endOf(xml, open + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            end = endOf(xml, open + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            end = endOf(xml, open + 2, "?>");
        } else if (rest.starts_with("<!")) {
            end = tagEnd(xml, open + 2, true);
        } else {
            Tag tag;
            tag.begin = open;
            tag.closing = rest.starts_with("</");
            const std::size_t nameStart = open + (tag.closing ? 2 : 1);
            const std::size_t nameEnd = std::min(xml.find_first_of(" \t\r\n/>", nameStart), xml.size());
            tag.name = xml.substr(nameStart, nameEnd - nameStart);
            // Within the attributes a bracket is a character.
            tag.end = tagEnd(xml, nameEnd, false);
            if (tag.end == std::string_view::npos || tag.name.empty()) {
                broken = true;
                return std::nullopt;
            }
            tag.empty = !tag.closing && xml[tag.end - 2] == '/';
            at = tag.end;
            return tag;
        }
        if (end == std::string_view::npos) {
            broken = true;
            return std::nullopt;
        }
        at = end;
    }
}

} // namespace

std::optional<std::vector<XMLSpan>> xmlChildren(std::string_view xml, const std::vector<std::string_view>& path) {
    std::vector<std::string_view> open;
    std::vector<XMLSpan> children;
    // How much of the path the open elements follow, and whether the element at its end was found.
    std::size_t followed = 0;
    bool found = false;
    bool inside = false;
    std::size_t at = 0;
    bool broken = false;
    while (const std::optional<Tag> tag = nextTag(xml, at, broken)) {
        if (tag->closing) {
            if (open.empty() || open.back() != tag->name) return std::nullopt;
            open.pop_back();
            if (inside && open.size() == path.size()) children.back().end = tag->end;
            if (inside && open.size() < path.size()) inside = false;
            // An element of the path ended before the path's next step began in it.
            if (!found && open.size() < followed) return std::nullopt;
            continue;
        }
        if (inside && open.size() == path.size()) children.push_back({tag->name, tag->begin, tag->end});
        // The element of the path's next step, the first of its name within the one before.
        if (!found && open.size() == followed && followed < path.size() && tag->name == path[followed]) {
            ++followed;
            if (followed == path.size()) {
                found = true;
                inside = !tag->empty;
            }
        }
        if (!tag->empty) open.push_back(tag->name);
    }
    if (broken || !open.empty() || !found) return std::nullopt;
    return children;
}

} // namespace ostrel

#include "document/XMLChildReader.h"

#include <algorithm>

namespace ostrel {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The end of a construct that starts at `at` and ends with `terminator`; npos when it does not.
std::size_t endOf(std::string_view xml, std::size_t at, std::string_view terminator) {
    const std::size_t found = xml.find(terminator, at);
    return found == npos ? found : found + terminator.size();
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
    return npos;
}

std::string_view nameOf(std::string_view startTag) {
    return startTag.substr(1, std::min(startTag.find_first_of(" \t\r\n/>", 1), startTag.size()) - 1);
}

} // namespace

XMLChildReader::XMLChildReader(std::vector<std::string> path, Source source)
    : path_(std::move(path)), source_(std::move(source)) {}

// The next start or end tag from at_, which goes past it. A construct that the text at hand does not
// finish leaves at_ at its start, to be scanned again whole once more text has come.
XMLChildReader::Scan XMLChildReader::nextTag(Tag& tag) {
    const std::string_view xml = buffer_;
    while (true) {
        const std::size_t open = xml.find('<', at_);
        if (open == npos) {
            at_ = xml.size();
            return Scan::more;
        }
        at_ = open;
        const std::string_view rest = xml.substr(open);
        std::size_t end = npos;
        if (rest.starts_with("<!--")) {
            end = endOf(xml, open + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            end = endOf(xml, open + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            end = endOf(xml, open + 2, "?>");
        } else if (rest.starts_with("<!")) {
            // Also the start of a comment or CDATA section cut short by the text's end: it holds no '>'.
            end = tagEnd(xml, open + 2, true);
        } else {
            tag.begin = open;
            tag.closing = rest.starts_with("</");
            const std::size_t nameStart = open + (tag.closing ? 2 : 1);
            const std::size_t nameEnd = std::min(xml.find_first_of(" \t\r\n/>", nameStart), xml.size());
            // Within the attributes a bracket is a character.
            tag.end = tagEnd(xml, nameEnd, false);
            if (tag.end == npos) return Scan::more;
            tag.name = xml.substr(nameStart, nameEnd - nameStart);
            if (tag.name.empty()) return Scan::broken;
            tag.empty = !tag.closing && xml[tag.end - 2] == '/';
            at_ = tag.end;
            return Scan::tag;
        }
        if (end == npos) return Scan::more;
        at_ = end;
    }
}

bool XMLChildReader::take() {
    if (ended_) return false;
    const std::size_t keep = childBegin_.value_or(at_);
    buffer_.erase(0, keep);
    at_ -= keep;
    if (childBegin_) childBegin_ = 0;
    // Doubling what is scanned again keeps the scans of a long construct linear in its length.
    const std::size_t wanted = std::max<std::size_t>(buffer_.size() - at_, 1);
    std::size_t taken = 0;
    while (taken < wanted) {
        const std::string_view piece = source_();
        if (piece.empty()) {
            ended_ = true;
            break;
        }
        buffer_.append(piece);
        taken += piece.size();
    }
    return taken > 0;
}

std::optional<XMLChild> XMLChildReader::next() {
    const auto fail = [this] {
        broken_ = true;
        return std::nullopt;
    };
    const auto child = [this](std::size_t end) {
        const std::string_view text = std::string_view(buffer_).substr(*childBegin_, end - *childBegin_);
        childBegin_.reset();
        return XMLChild{nameOf(text), text};
    };
    if (broken_) return std::nullopt;
    Tag tag;
    while (true) {
        const Scan scan = nextTag(tag);
        if (scan == Scan::broken) return fail();
        if (scan == Scan::more) {
            if (take()) continue;
            // The text ended: a construct it left open, an element it left open, or no path breaks it.
            if (at_ < buffer_.size() || !open_.empty() || !found_) return fail();
            return std::nullopt;
        }
        if (tag.closing) {
            if (open_.empty() || open_.back() != tag.name) return fail();
            open_.pop_back();
            // An element of the path ended before the path's next step began in it.
            if (!found_ && open_.size() < followed_) return fail();
            if (open_.size() < path_.size()) inside_ = false;
            if (childBegin_ && open_.size() == path_.size()) return child(tag.end);
            continue;
        }
        if (inside_ && open_.size() == path_.size()) {
            childBegin_ = tag.begin;
            if (tag.empty) return child(tag.end);
        }
        // The element of the path's next step, the first of its name within the one before.
        if (!found_ && open_.size() == followed_ && followed_ < path_.size() && tag.name == path_[followed_]) {
            ++followed_;
            if (followed_ == path_.size()) {
                found_ = true;
                inside_ = !tag.empty;
            }
        }
        if (!tag.empty) open_.emplace_back(tag.name);
    }
}

} // namespace ostrel

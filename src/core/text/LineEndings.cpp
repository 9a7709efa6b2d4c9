/*
 * Splits a text into an LF-only string and a parallel list of break kinds, so that the n-th LF in
 * unified_ owns the n-th entry of endings_. The constructor builds both in one pass and picks
 * dominant_, which later edits leave as it is. An edit replaces string and list together, and
 * text() walks them in step to join them again.
 */
#include "text/LineEndings.h"

#include <algorithm>
#include <array>

namespace ostrel {

namespace {

std::size_t breaksIn(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

std::string_view spelled(LineEnding ending) {
    switch (ending) {
    case LineEnding::lf: return "\n";
    case LineEnding::crlf: return "\r\n";
    case LineEnding::cr: return "\r";
    }
    return "\n";
}

} // namespace

LineEndings::LineEndings(std::string_view text) {
    unified_.reserve(text.size());
    std::array<std::size_t, 3> counts{};
    std::array<std::size_t, 3> firstAt{};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            unified_.push_back(c);
            continue;
        }
        LineEnding ending = LineEnding::lf;
        if (c == '\r') {
            // A CR takes a directly following LF with it, and i then skips that LF so the pair
            // counts once: "\r\r\n" gives cr, then crlf.
            ending = i + 1 < text.size() && text[i + 1] == '\n' ? LineEnding::crlf : LineEnding::cr;
            if (ending == LineEnding::crlf) ++i;
        }
        const auto kind = static_cast<std::size_t>(ending);
        if (counts[kind]++ == 0) firstAt[kind] = endings_.size();
        endings_.push_back(ending);
        unified_.push_back('\n');
    }
    std::size_t best = 0;
    for (std::size_t kind = 1; kind < counts.size(); ++kind) {
        // A higher count wins; on equal counts the kind whose first break came earlier does. In
        // "a\r\nb\n" both kinds count 1, with crlf first at 0 and lf first at 1, so crlf is
        // chosen.
        if (counts[kind] > counts[best] || (counts[kind] == counts[best] && counts[kind] > 0 && firstAt[kind] < firstAt[best]))
            best = kind;
    }
    dominant_ = static_cast<LineEnding>(best);
}

std::string LineEndings::text() const {
    std::string text;
    text.reserve(unified_.size() + endings_.size());
    std::size_t next = 0;
    for (const char c : unified_) {
        if (c == '\n') {
            text += spelled(next < endings_.size() ? endings_[next] : dominant_);
            ++next;
        } else {
            text.push_back(c);
        }
    }
    return text;
}

void LineEndings::edit(std::string_view unified) {
    const std::string_view old = unified_;
    const std::size_t shorter = std::min(old.size(), unified.size());
    std::size_t prefix = 0;
    while (prefix < shorter && old[prefix] == unified[prefix]) ++prefix;
    // The suffix may use only what the prefix left of the shorter text, or a byte could count in
    // both. From "a\n\nb" to "a\nb" the prefix is 2 and the suffix 1, so the second break is the
    // one removed.
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == unified[unified.size() - 1 - suffix]) ++suffix;

    const std::size_t before = breaksIn(old.substr(0, prefix));
    const std::size_t removed = breaksIn(old.substr(prefix, old.size() - suffix - prefix));
    const std::size_t added = breaksIn(unified.substr(prefix, unified.size() - suffix - prefix));

    std::vector<LineEnding> endings;
    endings.reserve(endings_.size() - removed + added);
    endings.insert(endings.end(), endings_.begin(), endings_.begin() + static_cast<std::ptrdiff_t>(before));
    endings.insert(endings.end(), added, dominant_);
    endings.insert(endings.end(), endings_.begin() + static_cast<std::ptrdiff_t>(before + removed), endings_.end());
    endings_ = std::move(endings);
    unified_ = std::string(unified);
}

} // namespace ostrel

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

// A text prepared for the preview pane: what to show, and figures that describe the whole text.
// Characters are grapheme clusters; a line ends at each line feed that is a character of its own
// (a carriage return and line feed together are one character that is not a line feed).
struct TextPreview {
    // The text, or its first `limit` characters followed by a line feed and "…" when it is longer.
    std::string shown;
    // The pieces between line feeds, empty ones included: 1 for a text without a line feed.
    std::int64_t lineCount = 1;
    std::int64_t characterCount = 0;
    // At least 3 lines, and either more than a quarter of them indented (by a tab or four spaces)
    // or more of the characters { } ; < > = than lines.
    bool looksLikeCode = false;

    bool operator==(const TextPreview&) const = default;
};

inline constexpr std::size_t textPreviewLimit = 100'000;

// Scans the UTF-8 text once.
TextPreview makeTextPreview(std::string_view utf8, std::size_t limit = textPreviewLimit);

} // namespace ostrel

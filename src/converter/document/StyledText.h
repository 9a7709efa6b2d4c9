#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct TextColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const TextColour&) const = default;
};

// The character attributes of a stretch of text; an empty family or a size of 0 leaves that to the
// document's defaults.
struct TextStyle {
    std::string fontFamily;
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<TextColour> colour;
    bool operator==(const TextStyle&) const = default;
};

// UTF-8 text in runs of one style each; a run without a style has no attributes of its own. Line
// feeds end paragraphs.
struct StyledText {
    struct Run {
        std::string text;
        std::optional<TextStyle> style;
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> runs;

    // Adds `text` at the end, joining it to the last run when the styles are equal.
    void append(std::string_view text, const std::optional<TextStyle>& style = std::nullopt);

    // All the characters, without attributes.
    std::string characters() const;

    bool empty() const { return runs.empty(); }

    bool operator==(const StyledText&) const = default;
};

} // namespace ostrel

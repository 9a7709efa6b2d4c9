#pragma once

#include <optional>

namespace ostrel {

// The paper and margins a document is typeset on, in points.
struct PageLayout {
    static constexpr double a4Width = 595.28;
    static constexpr double a4Height = 841.89;
    static constexpr double smallestPaperSide = 144;
    static constexpr double defaultMargin = 72;
    static constexpr double smallestTextSide = 72;

    double paperWidth = a4Width;
    double paperHeight = a4Height;
    double top = defaultMargin;
    double left = defaultMargin;
    double bottom = defaultMargin;
    double right = defaultMargin;

    // What a document says about its pages; absent where it says nothing.
    struct Declared {
        std::optional<double> paperWidth;
        std::optional<double> paperHeight;
        std::optional<double> top;
        std::optional<double> left;
        std::optional<double> bottom;
        std::optional<double> right;
    };

    // The declared paper when both sides are at least 144 points, else A4; each declared margin of 0
    // or more, else 72; and all four margins 72 when they leave less than 72 points of text width or
    // height.
    static PageLayout from(const Declared& declared);

    double textWidth() const { return paperWidth - left - right; }
    double textHeight() const { return paperHeight - top - bottom; }

    bool operator==(const PageLayout&) const = default;
};

} // namespace ostrel

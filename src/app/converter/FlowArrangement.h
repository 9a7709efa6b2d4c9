#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace ostrel {

// Lines children up from left to right at their ideal sizes and starts a new row whenever the next
// child would pass the width, like words in a paragraph; rows are flush left, `spacing` apart, and
// each child sits vertically centred in its row. A child is never shrunk: one wider than the width
// stands alone in its row and overflows. Pure: the result depends only on the spacing, the sizes and
// the width.
struct FlowArrangement {
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };

    struct Row {
        std::vector<std::size_t> indices;  // ascending, never empty
        double width = 0;                  // the children's widths plus the spacing between them
        double height = 0;                 // the tallest child's height
        bool operator==(const Row&) const = default;
    };

    // Where one child goes: its top-left corner, at its ideal size.
    struct Placement {
        double x = 0;
        double y = 0;
        Size size;
        bool operator==(const Placement&) const = default;
    };

    double spacing = 0;

    // The rows for children of these ideal sizes within `width`: a child joins the current row unless
    // the row holds something and would grow past `width` (reaching it exactly still fits).
    std::vector<Row> rows(std::span<const Size> children, double width) const;

    // The size the layout wants: the proposed width (or, without one, its widest row, everything on
    // one row) by the rows' heights and the spacing between them.
    Size sizeThatFits(std::span<const Size> children, std::optional<double> proposedWidth) const;

    // Every child's place in the rectangle whose top-left corner is (left, top) and width `width`.
    std::vector<Placement> placements(std::span<const Size> children, double left, double top, double width) const;
};

} // namespace ostrel

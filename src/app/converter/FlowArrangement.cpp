/*
 * Breaks children into rows greedily and derives both the total size and the positions from those
 * rows. Since sizeThatFits() and placements() share rows(), a height measured for a width matches
 * the placement at that width, given the same children.
 */
#include "converter/FlowArrangement.h"

#include <algorithm>
#include <limits>

namespace ostrel {

std::vector<FlowArrangement::Row> FlowArrangement::rows(std::span<const Size> children, double width) const {
    std::vector<Row> result;
    Row current;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Size child = children[i];
        // With spacing 6 and width 100, children 40, 50 and 30 wide give 40 + 6 + 50 = 96, which
        // fits, then 96 + 6 + 30 = 132, which starts a new row.
        if (!current.indices.empty() && current.width + spacing + child.width > width) {
            result.push_back(std::move(current));
            current = Row{};
        }
        current.width = current.indices.empty() ? child.width : current.width + spacing + child.width;
        current.height = std::max(current.height, child.height);
        current.indices.push_back(i);
    }
    if (!current.indices.empty()) result.push_back(std::move(current));
    return result;
}

FlowArrangement::Size FlowArrangement::sizeThatFits(std::span<const Size> children,
                                                    std::optional<double> proposedWidth) const {
    const std::vector<Row> arranged =
        rows(children, proposedWidth.value_or(std::numeric_limits<double>::infinity()));
    Size size;
    if (proposedWidth) {
        size.width = *proposedWidth;
    } else {
        for (const Row& row : arranged) size.width = std::max(size.width, row.width);
    }
    for (const Row& row : arranged) size.height += row.height;
    // Without the check, size() - 1 would wrap around to a huge unsigned number for no rows.
    if (!arranged.empty()) size.height += spacing * static_cast<double>(arranged.size() - 1);
    return size;
}

std::vector<FlowArrangement::Placement> FlowArrangement::placements(std::span<const Size> children, double left,
                                                                     double top, double width) const {
    std::vector<Placement> result(children.size());
    double y = top;
    for (const Row& row : rows(children, width)) {
        double x = left;
        for (const std::size_t i : row.indices) {
            const Size child = children[i];
            // Indexed by child, so results keep the input order. A child 14 high in a row of 20
            // sits 3 lower.
            result[i] = Placement{x, y + (row.height - child.height) * 0.5, child};
            x += child.width + spacing;
        }
        y += row.height + spacing;
    }
    return result;
}

} // namespace ostrel

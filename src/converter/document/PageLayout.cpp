/*
 * Picks usable pages from whatever a document declares, starting from the defaults and replacing
 * only values that pass a check.
 */
#include "document/PageLayout.h"

#include <cmath>

namespace ostrel {

namespace {

bool usablePaperSide(const std::optional<double>& side) {
    // Infinity would pass the comparison alone, so finiteness is tested too.
    return side && std::isfinite(*side) && *side >= PageLayout::smallestPaperSide;
}

double margin(const std::optional<double>& declared) {
    return declared && std::isfinite(*declared) && *declared >= 0 ? *declared : PageLayout::defaultMargin;
}

} // namespace

PageLayout PageLayout::from(const Declared& declared) {
    PageLayout layout;
    // One bad side drops both, so a declared side is never paired with an A4 one.
    if (usablePaperSide(declared.paperWidth) && usablePaperSide(declared.paperHeight)) {
        layout.paperWidth = *declared.paperWidth;
        layout.paperHeight = *declared.paperHeight;
    }
    layout.top = margin(declared.top);
    layout.left = margin(declared.left);
    layout.bottom = margin(declared.bottom);
    layout.right = margin(declared.right);
    // Left and right margins of 300 on A4 leave 595.28 - 600 = -4.72 points, so all four fall
    // back.
    if (layout.textWidth() < smallestTextSide || layout.textHeight() < smallestTextSide) {
        layout.top = layout.left = layout.bottom = layout.right = defaultMargin;
    }
    return layout;
}

} // namespace ostrel

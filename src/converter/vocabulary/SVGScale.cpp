/*
 * Turns a number back into an SVG scale, so that 3 gives an absent value, and builds the scale's
 * label.
 */
#include "vocabulary/SVGScale.h"

namespace ostrel {

std::optional<SVGScale> svgScaleFromRawValue(int raw) {
    for (SVGScale scale : allSVGScales) {
        if (rawValue(scale) == raw) return scale;
    }
    return std::nullopt;
}

std::string title(SVGScale scale) { return std::to_string(rawValue(scale)) + "\u00D7"; }

} // namespace ostrel

#pragma once

#include <array>
#include <optional>
#include <string>

namespace ostrel {

// The factor by which an SVG's natural size is multiplied when it is drawn to pixels.
enum class SVGScale { x1 = 1, x2 = 2, x4 = 4 };

inline constexpr std::array<SVGScale, 3> allSVGScales{SVGScale::x1, SVGScale::x2, SVGScale::x4};
inline constexpr SVGScale defaultSVGScale = SVGScale::x2;

inline constexpr int rawValue(SVGScale scale) { return static_cast<int>(scale); }

// Absent for anything but 1, 2 and 4.
std::optional<SVGScale> svgScaleFromRawValue(int raw);

// The raw value followed by the multiplication sign: "1×", "2×", "4×".
std::string title(SVGScale scale);

} // namespace ostrel

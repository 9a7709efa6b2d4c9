#pragma once

#include <cstdint>
#include <optional>

namespace ostrel {

// The arithmetic of decoding a picture to a bounded size, kept apart from the decoders so it can be
// checked on its own.
namespace DecodeGeometry {

// The most pixels one decoded or drawn picture may hold: 2^28, one gibibyte at four bytes a pixel.
// A file that asks for more fails instead of taking the machine's memory.
inline constexpr std::int64_t maxPixelCount = std::int64_t{1} << 28;

// The most bytes of decoded pixels a conversion keeps in memory to read them more than once; a larger
// picture is decoded again each time it is read.
inline constexpr std::int64_t maxHeldBytes = std::int64_t{256} << 20;

// True for the orientations (5 to 8) that turn a picture by a quarter, so its displayed width is its
// stored height.
bool turnsQuarter(std::optional<int> orientation);

// The displayed width of a picture of `width` × `height` stored pixels.
std::int64_t orientedWidth(std::int64_t width, std::int64_t height, std::optional<int> orientation);

// The largest side to decode a picture at: the larger of its sides, or, when `maxWidth` is below its
// displayed width, maxWidth × (larger side) ÷ (displayed width) rounded to the nearest integer with
// halves away from zero, so that the upright result is about `maxWidth` wide.
std::int64_t decodeSide(std::int64_t width, std::int64_t height, std::optional<int> orientation,
                        std::optional<std::int64_t> maxWidth);

// The pixel size a picture of `width` × `height` has when its larger side is brought down to
// `largestSide` (never up), each side rounded to the nearest integer and at least 1.
struct Scaled {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const Scaled&) const = default;
};
Scaled scaledToSide(std::int64_t width, std::int64_t height, std::int64_t largestSide);

// The pixels an SVG of `width` × `height` points takes at `scale`: each side the smallest integer not
// less than side × scale. Absent when a side is not a finite number above 0, or the result would hold
// more than `maxPixelCount` pixels.
std::optional<Scaled> svgPixelSize(double width, double height, int scale);

// True when a picture of this many pixels may be held in memory.
bool withinPixelLimit(std::int64_t width, std::int64_t height);

} // namespace DecodeGeometry

} // namespace ostrel

/*
 * Works out picture sizes in 64-bit integers, going through doubles only for ratios and SVG
 * lengths. Decoding bounds start from the displayed width, which depends on the orientation, while
 * the limit check works on pixel counts and is the last step of SVG sizing.
 */
#include "image/DecodeGeometry.h"

#include <algorithm>
#include <cmath>

namespace ostrel::DecodeGeometry {

bool turnsQuarter(std::optional<int> orientation) {
    return orientation && *orientation >= 5 && *orientation <= 8;
}

std::int64_t orientedWidth(std::int64_t width, std::int64_t height, std::optional<int> orientation) {
    return turnsQuarter(orientation) ? height : width;
}

std::int64_t decodeSide(std::int64_t width, std::int64_t height, std::optional<int> orientation,
                        std::optional<std::int64_t> maxWidth) {
    const std::int64_t larger = std::max(width, height);
    const std::int64_t displayedWidth = orientedWidth(width, height, orientation);
    if (!maxWidth || *maxWidth >= displayedWidth || displayedWidth <= 0) return larger;
    // For 4000 × 3000 stored pixels at orientation 6, the displayed width is 3000; a maximum of
    // 1500 gives 1500 × 4000 ÷ 3000 = 2000, the upright height.
    const double side = static_cast<double>(*maxWidth) * static_cast<double>(larger) / static_cast<double>(displayedWidth);
    return std::llround(side);
}

Scaled scaledToSide(std::int64_t width, std::int64_t height, std::int64_t largestSide) {
    const std::int64_t larger = std::max(width, height);
    if (larger <= 0 || largestSide >= larger) return {width, height};
    const double factor = static_cast<double>(largestSide) / static_cast<double>(larger);
    auto side = [factor](std::int64_t length) {
        // The floor of 1 keeps thin pictures from vanishing: 5000 × 2 brought to 1000 has factor
        // 0.2, and its height of 0.4 would round to 0.
        return std::max<std::int64_t>(1, std::llround(static_cast<double>(length) * factor));
    };
    return {side(width), side(height)};
}

bool withinPixelLimit(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return false;
    // Dividing avoids overflow in width × height and stays exact: at height 16384 the quotient is
    // 16384, so that width passes and 16385 does not.
    return width <= maxPixelCount / height;
}

std::optional<Scaled> svgPixelSize(double width, double height, int scale) {
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0 || scale <= 0) {
        return std::nullopt;
    }
    // Rounding up keeps partly covered pixels: 100.2 at scale 2 is 200.4, hence 201.
    const double pixelWidth = std::ceil(width * scale);
    const double pixelHeight = std::ceil(height * scale);
    // Compared as doubles first: a side beyond the integer range must not be converted.
    const double limit = static_cast<double>(maxPixelCount);
    if (!std::isfinite(pixelWidth) || !std::isfinite(pixelHeight) || pixelWidth > limit || pixelHeight > limit) {
        return std::nullopt;
    }
    const Scaled size{static_cast<std::int64_t>(pixelWidth), static_cast<std::int64_t>(pixelHeight)};
    if (!withinPixelLimit(size.width, size.height)) return std::nullopt;
    return size;
}

} // namespace ostrel::DecodeGeometry

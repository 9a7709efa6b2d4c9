#pragma once

#include "vocabulary/PictureSize.h"

#include <array>
#include <cstdint>
#include <optional>

struct AVStream;

namespace ostrel {

// How a stored picture is shown: the 3×3 matrix a video stream may carry, in the media library's
// layout (nine 32-bit numbers, a b u / c d v / x y w, the first two columns in 16.16 fixed point).
class DisplayMatrix {
public:
    // The identity: shown as stored.
    DisplayMatrix();
    explicit DisplayMatrix(const std::array<std::int32_t, 9>& values) : values_(values) {}

    // The stream's matrix, or the identity when it has none.
    static DisplayMatrix of(const AVStream& stream);

    // A matrix that shows the picture turned `degrees` clockwise.
    static DisplayMatrix rotation(double degrees);

    // The size of a `width` × `height` picture through the matrix's linear part (width′ = a·w + c·h,
    // height′ = b·w + d·h), each side made positive and rounded to a whole number, halves away from
    // zero: a quarter turn swaps the sides.
    PictureSize displayedSize(double width, double height) const;

    // The quarter turns clockwise (0 to 3) that bring the stored picture upright, the angle taken to
    // the nearest quarter.
    int clockwiseQuarterTurns() const;

    const std::array<std::int32_t, 9>& values() const { return values_; }

private:
    std::array<std::int32_t, 9> values_;
};

} // namespace ostrel

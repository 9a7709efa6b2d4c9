/*
 * Reads and builds the matrices that turn a stored picture for display, and derives from their
 * values the displayed size and the whole quarter turns.
 */
#include "media/DisplayMatrix.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>
#include <cstring>

namespace ostrel {

DisplayMatrix::DisplayMatrix() : values_{} { av_display_rotation_set(values_.data(), 0); }

DisplayMatrix DisplayMatrix::of(const AVStream& stream) {
    std::size_t size = 0;
    const std::uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // Side data too short for nine 32-bit numbers counts as absent, so the copy below cannot read
    // past its end.
    if (!data || size < sizeof(std::int32_t) * 9) return DisplayMatrix();
    std::array<std::int32_t, 9> values{};
    std::memcpy(values.data(), data, sizeof(std::int32_t) * 9);
    return DisplayMatrix(values);
}

DisplayMatrix DisplayMatrix::rotation(double degrees) {
    std::array<std::int32_t, 9> values{};
    av_display_rotation_set(values.data(), degrees);
    return DisplayMatrix(values);
}

PictureSize DisplayMatrix::displayedSize(double width, double height) const {
    const double fixed = 1 << 16;
    const double a = values_[0] / fixed, b = values_[1] / fixed, c = values_[3] / fixed, d = values_[4] / fixed;
    return PictureSize{std::round(std::fabs(a * width + c * height)), std::round(std::fabs(b * width + d * height))};
}

int DisplayMatrix::clockwiseQuarterTurns() const {
    // The library's angle counts the other way round.
    const double angle = av_display_rotation_get(values_.data());
    // A matrix with a zero scale has no angle, and NaN must not reach lround.
    if (std::isnan(angle)) return 0;
    const long quarters = std::lround(-angle / 90.0);
    // The remainder can be negative: a library angle of 90 gives -1 quarter, which becomes 3.
    return static_cast<int>(((quarters % 4) + 4) % 4);
}

} // namespace ostrel

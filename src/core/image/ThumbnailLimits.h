#pragma once

#include "base/Bytes.h"

#include <chrono>
#include <cstdint>

namespace ostrel {

// What one thumbnail may cost: decoding at most 2^26 pixels (about 256 MiB at four bytes a pixel)
// and at most 2 s of work. A picture whose header claims more gets no thumbnail, so a few bytes
// that claim an enormous size cost nothing; a JPEG counts an eighth of each side, since it shrinks
// while it loads.
inline constexpr std::int64_t thumbnailMaxDecodedPixels = std::int64_t{1} << 26;
inline constexpr std::chrono::milliseconds thumbnailTimeLimit{2000};

// Whether a thumbnail of the first image in the bytes stays within the pixel limit, judged from the
// header alone. False when no trusted loader reads the header.
bool thumbnailFitsLimits(const Bytes& image);

} // namespace ostrel

#pragma once

#include "base/Bytes.h"
#include "vocabulary/ImageFormat.h"
#include "vocabulary/SizeLimit.h"

#include <cstdint>
#include <optional>

namespace ostrel {

// The steps the size search takes on one picture: encoding the picture as it is now, and decoding
// the file again at a smaller width. The image converter gives it the real pipeline; tests give it a
// fake whose sizes they choose.
class FitSteps {
public:
    virtual ~FitSteps() = default;

    // The width of the picture as it is decoded now.
    virtual std::int64_t width() const = 0;

    // The picture encoded in `format` at `quality` (0…1); throws ConversionError::encodingFailed.
    virtual Bytes encode(ImageFormat format, double quality) = 0;

    // About how many bytes `encode` would give, worked out from a part of the picture encoded alone,
    // at a fraction of the cost; absent when it cannot be told. Throws ConversionError::encodingFailed.
    virtual std::optional<std::size_t> estimate(ImageFormat format, double quality) = 0;

    // Decodes the file again, about `maxWidth` pixels wide; throws ConversionError::unreadableImage.
    virtual void reload(std::int64_t maxWidth) = 0;

protected:
    FitSteps() = default;
    FitSteps(const FitSteps&) = default;
    FitSteps& operator=(const FitSteps&) = default;
};

// Searches for an encoding of the picture whose size is at most `limit` bytes, in `format` (PNG or
// JPEG; it never changes): a PNG as it is, or a JPEG at 0.92, else at 0.6 and then the best quality
// between the two found in five halvings. When even that is too large, the picture is decoded again
// narrower, by at most 90 % and by the square root of how far off it was, with a 5 % margin, and the
// search goes on, ten passes in all. Throws ConversionError::cannotFit with the limit's title when no
// pass fits or the width would drop below 200 pixels.
//
// A JPEG pass makes that search on estimates (`FitSteps::estimate`, a part of the picture encoded
// alone), aimed a little below the limit, and encodes the whole picture only at the quality it finds.
// That encoding shows how far off the estimates are: corrected, the search is made again from what
// is now known, and the whole picture encoded at a better quality when one seems to fit, or at a
// lower one when it did not fit, a few rounds at most; then whole encodings alone decide. So the
// answer is about the one whole encodings alone would give, usually found with one or two of them,
// and never exceeds the limit. A picture whose estimate at 0.6 is clearly too large is made smaller
// without a whole encoding, unless it would then be too narrow.
class FitSearch {
public:
    static constexpr int passes = 10;
    static constexpr double highJPEGQuality = 0.92;
    static constexpr double lowJPEGQuality = 0.6;
    static constexpr double pngQuality = 1.0;
    static constexpr int searchSteps = 5;
    static constexpr double sizeMargin = 0.95;
    static constexpr double largestShrinkFactor = 0.9;
    static constexpr std::int64_t smallestWidth = 200;
    // Until a whole encoding has corrected them, the estimates aim this share below the limit.
    static constexpr double estimateAim = 0.02;
    // Before any whole encoding, an estimate this share above the limit at 0.6 is clearly too large.
    static constexpr double estimateMargin = 0.25;
    // Rounds of estimates and whole encodings in a pass, before whole encodings alone decide.
    static constexpr int estimatedRounds = 4;

    struct Result {
        Bytes bytes;
        ImageFormat format;
    };

    static Result run(FitSteps& steps, ImageFormat format, SizeLimit limit);

    // The width the next pass decodes at, after a pass whose smallest encoding took `passSize` bytes.
    static std::int64_t nextWidth(std::int64_t width, SizeLimit limit, std::size_t passSize);
};

} // namespace ostrel

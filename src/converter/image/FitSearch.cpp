#include "image/FitSearch.h"

#include "vocabulary/ConversionError.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ostrel {

namespace {

bool fits(const Bytes& data, SizeLimit limit) { return static_cast<std::int64_t>(data.size()) <= limit.bytes; }

// One pass at the picture's present size: the encoding that fits, or absent with the size of the
// smallest encoding tried in `passSize`.
std::optional<Bytes> tryPass(FitSteps& steps, ImageFormat format, SizeLimit limit, std::size_t& passSize) {
    if (format != ImageFormat::jpeg) {
        Bytes data = steps.encode(format, FitSearch::pngQuality);
        if (fits(data, limit)) return data;
        passSize = data.size();
        return std::nullopt;
    }
    Bytes high = steps.encode(format, FitSearch::highJPEGQuality);
    if (fits(high, limit)) return high;
    Bytes best = steps.encode(format, FitSearch::lowJPEGQuality);
    if (!fits(best, limit)) {
        passSize = best.size();
        return std::nullopt;
    }
    double low = FitSearch::lowJPEGQuality;
    double top = FitSearch::highJPEGQuality;
    for (int step = 0; step < FitSearch::searchSteps; ++step) {
        const double middle = (low + top) * 0.5;
        Bytes data = steps.encode(format, middle);
        if (fits(data, limit)) {
            best = std::move(data);
            low = middle;
        } else {
            top = middle;
        }
    }
    return best;
}

} // namespace

std::int64_t FitSearch::nextWidth(std::int64_t width, SizeLimit limit, std::size_t passSize) {
    const double ratio = static_cast<double>(limit.bytes) / static_cast<double>(std::max<std::size_t>(passSize, 1));
    const double factor = std::min(largestShrinkFactor, std::sqrt(ratio) * sizeMargin);
    return static_cast<std::int64_t>(static_cast<double>(width) * factor);
}

FitSearch::Result FitSearch::run(FitSteps& steps, ImageFormat format, SizeLimit limit) {
    for (int pass = 0; pass < passes; ++pass) {
        std::size_t passSize = 0;
        if (auto data = tryPass(steps, format, limit, passSize)) return {std::move(*data), format};
        const std::int64_t target = nextWidth(steps.width(), limit, passSize);
        if (target < smallestWidth) throw ConversionError::cannotFit(limit.title());
        steps.reload(target);
    }
    throw ConversionError::cannotFit(limit.title());
}

} // namespace ostrel

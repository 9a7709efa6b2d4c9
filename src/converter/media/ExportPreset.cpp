#include "media/ExportPreset.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

std::optional<VideoSize> exportBox(ExportPreset preset) {
    switch (preset) {
    case ExportPreset::p1080: return VideoSize::p1080;
    case ExportPreset::p720: return VideoSize::p720;
    case ExportPreset::passthrough:
    case ExportPreset::highestQuality:
    case ExportPreset::appleM4A: return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// The even number nearest to `length`, an odd whole number going down, at least 2. A length within an
// even bound stays within it.
int evenSide(double length) { return std::max(2, 2 * static_cast<int>(std::floor(length / 2.0 + 0.25))); }

} // namespace

FrameSize encodedSize(PictureSize displayed, ExportPreset preset) {
    const double width = std::max(1.0, displayed.width);
    const double height = std::max(1.0, displayed.height);
    double factor = 1.0;
    if (const std::optional<VideoSize> box = exportBox(preset)) {
        const double longer = std::max(width, height);
        const double shorter = std::min(width, height);
        factor = std::min({1.0, longSide(*box) / longer, shortSide(*box) / shorter});
    }
    return FrameSize{evenSide(width * factor), evenSide(height * factor)};
}

} // namespace ostrel

#include "combine/PageSize.h"

#include <cmath>

namespace ostrel {

namespace {

constexpr double pointsPerInch = 72;

bool usable(const std::optional<double>& resolution) { return resolution && *resolution > 0; }

} // namespace

std::optional<PageSize> PageSize::forPicture(std::int64_t pixelWidth, std::int64_t pixelHeight, int orientation,
                                             std::optional<double> horizontalResolution,
                                             std::optional<double> verticalResolution) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return std::nullopt;
    // A resolution that is not a finite number says nothing sound about the picture: an infinite one
    // would give a page of no size, and the decoder refuses such files too.
    for (const auto& resolution : {horizontalResolution, verticalResolution}) {
        if (resolution && !std::isfinite(*resolution)) return std::nullopt;
    }
    const double across = usable(horizontalResolution) ? *horizontalResolution : pointsPerInch;
    const double down = usable(verticalResolution) ? *verticalResolution : across;
    const bool turned = turnsQuarter(orientation);
    PageSize page;
    page.width = static_cast<double>(pixelWidth) * pointsPerInch / (turned ? down : across);
    page.height = static_cast<double>(pixelHeight) * pointsPerInch / (turned ? across : down);
    if (!std::isfinite(page.width) || !std::isfinite(page.height) || !(page.width > 0) || !(page.height > 0)) {
        return std::nullopt;
    }
    return page;
}

} // namespace ostrel

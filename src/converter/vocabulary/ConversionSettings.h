#pragma once

#include "vocabulary/JPEGQuality.h"
#include "vocabulary/OutputDestination.h"
#include "vocabulary/SVGScale.h"

namespace ostrel {

// How a run writes its output; the preferences build it from the user's settings.
struct ConversionSettings {
    JPEGQuality quality = defaultJPEGQuality;
    SVGScale svgScale = defaultSVGScale;
    OutputDestination destination = OutputDestination::nextToOriginal();

    bool operator==(const ConversionSettings&) const = default;
};

} // namespace ostrel

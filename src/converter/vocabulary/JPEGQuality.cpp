/*
 * Translates the quality choice into its stored text, its numeric compression factor and its
 * label, and turns stored text back into a choice.
 */
#include "vocabulary/JPEGQuality.h"

namespace ostrel {

std::string_view rawValue(JPEGQuality quality) {
    switch (quality) {
    case JPEGQuality::best: return "best";
    case JPEGQuality::good: return "good";
    case JPEGQuality::small: return "small";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; it falls
    // back to the default quality, as the other two switches do.
    return "good";
}

std::optional<JPEGQuality> jpegQualityFromRawValue(std::string_view raw) {
    for (JPEGQuality quality : allJPEGQualities) {
        if (rawValue(quality) == raw) return quality;
    }
    return std::nullopt;
}

double value(JPEGQuality quality) {
    switch (quality) {
    case JPEGQuality::best: return 0.95;
    case JPEGQuality::good: return 0.85;
    case JPEGQuality::small: return 0.7;
    }
    return 0.85;
}

std::string_view title(JPEGQuality quality) {
    switch (quality) {
    case JPEGQuality::best: return "Best";
    case JPEGQuality::good: return "Good";
    case JPEGQuality::small: return "Small";
    }
    return "Good";
}

} // namespace ostrel

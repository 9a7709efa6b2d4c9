/*
 * Translates between the raw values in the preferences and the converter's types, and gathers them
 * into the settings of one run.
 */
#include "vocabulary/ConverterPreferences.h"

namespace ostrel::ConverterPreferences {

// The preferences only ever hold one of the raw values, so the fallbacks are never taken.
JPEGQuality quality(const Preferences& preferences) {
    return jpegQualityFromRawValue(preferences.converterQuality()).value_or(defaultJPEGQuality);
}

void setQuality(Preferences& preferences, JPEGQuality quality) {
    preferences.setConverterQuality(rawValue(quality));
}

SVGScale svgScale(const Preferences& preferences) {
    return svgScaleFromRawValue(preferences.svgScale()).value_or(defaultSVGScale);
}

void setSVGScale(Preferences& preferences, SVGScale scale) { preferences.setSvgScale(rawValue(scale)); }

ConversionSettings conversionSettings(const Preferences& preferences) {
    // The folder is asked for once and kept, so the test and the use below see the same answer.
    // Without one, the output goes beside the source.
    const auto folder = preferences.conversionFolder();
    OutputDestination destination = OutputDestination::nextToOriginal();
    if (folder) {
        // Both branches use the same path; the flag only selects which kind of destination is
        // built from it.
        destination = preferences.converterFolderIsDefault() ? OutputDestination::defaultFolder(*folder)
                                                              : OutputDestination::folder(*folder);
    }
    return ConversionSettings{quality(preferences), svgScale(preferences), std::move(destination)};
}

} // namespace ostrel::ConverterPreferences

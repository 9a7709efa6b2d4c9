#pragma once

#include "settings/Preferences.h"
#include "vocabulary/ConversionSettings.h"

namespace ostrel::ConverterPreferences {

// The converter's settings as the preferences hold them (by raw value), in the converter's types.

JPEGQuality quality(const Preferences& preferences);
void setQuality(Preferences& preferences, JPEGQuality quality);

SVGScale svgScale(const Preferences& preferences);
void setSVGScale(Preferences& preferences, SVGScale scale);

// The settings of a conversion that starts now: the quality, the SVG scale, and the chosen folder
// when converted files go into a folder (the Downloads folder, made when missing, while the user has
// chosen none), else beside their source files.
ConversionSettings conversionSettings(const Preferences& preferences);

} // namespace ostrel::ConverterPreferences

#pragma once

#include "image/ImageProperties.h"

#include <filesystem>
#include <optional>

namespace ostrel {

// A picture's resolution in pixels per inch, across and down.
struct Resolution {
    double horizontal = 0;
    double vertical = 0;

    bool operator==(const Resolution&) const = default;
};

// libvips keeps resolutions in pixels per millimetre.
inline constexpr double millimetresPerInch = 25.4;

// The most pixels per inch a resolution may state: what a JPEG header can hold, far beyond any
// scanner or screen.
inline constexpr double maxPixelsPerInch = 65535;

// The resolution a picture file records, told apart from the one libvips fills in for a file that
// records none. A resolution unit comes with every resolution libvips reads from JPEG, TIFF, WebP and
// HEIF files; a PNG records one only in its pHYs chunk, which is read from `file`; an Exif block that
// states one across without one down (which libvips passes over) is read itself. A resolution the
// file states across alone holds down too; one stated down alone has 72 across. Absent when the file
// records none, or one that cannot be meant: neither value above 0 (a fraction with a zero
// denominator reads as 0), or either not finite or above `maxPixelsPerInch` (libvips turns an
// infinite TIFF resolution into the largest float).
std::optional<Resolution> recordedResolution(const ImageProperties& properties, const std::filesystem::path& file);

} // namespace ostrel

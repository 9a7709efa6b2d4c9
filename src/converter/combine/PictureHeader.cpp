/*
 * Reads a picture's properties, profile, orientation and resolution from an opened but undecoded
 * file.
 */
#include "combine/PictureHeader.h"

#include "combine/ColourProfile.h"
#include "image/PictureFile.h"
#include "image/RecordedResolution.h"

namespace ostrel {

std::optional<PictureHeader> PictureHeader::read(const std::filesystem::path& file) {
    vips::ImageHandle header = vips::openPictureFile(file, VIPS_ACCESS_SEQUENTIAL);
    if (!header) {
        // The absent result is the whole report, so the message is dropped from libvips' error
        // buffer, where a later failure would otherwise pick it up.
        vips_error_clear();
        return std::nullopt;
    }
    PictureHeader result;
    result.properties = ImageProperties::of(header.get());
    result.colourProfile = colourProfileOf(header.get());
    header.reset();

    // A missing orientation, or one such as 0 or 9, counts as 1, upright.
    const int orientation = result.properties.integer(ImageProperties::orientation).value_or(1);
    result.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;

    if (const auto resolution = recordedResolution(result.properties, file)) {
        result.horizontalResolution = resolution->horizontal;
        result.verticalResolution = resolution->vertical;
    }
    return result;
}

} // namespace ostrel

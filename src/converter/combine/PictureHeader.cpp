#include "combine/PictureHeader.h"

#include "combine/ColourProfile.h"
#include "image/RecordedResolution.h"
#include "image/VipsHandle.h"
#include "image/VipsRuntime.h"

#include <system_error>

namespace ostrel {

std::optional<PictureHeader> PictureHeader::read(const std::filesystem::path& file) {
    // Only a regular file is opened: a FIFO or a device would keep the loader waiting or reading.
    std::error_code notRegular;
    if (!startVips() || !std::filesystem::is_regular_file(file, notRegular)) return std::nullopt;
    VipsImage* opened = vips_image_new_from_file(file.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!opened) {
        vips_error_clear();
        return std::nullopt;
    }
    vips::ImageHandle header(opened);
    PictureHeader result;
    result.properties = ImageProperties::of(header.get());
    result.colourProfile = colourProfileOf(header.get());
    header.reset();

    const int orientation = result.properties.integer(ImageProperties::orientation).value_or(1);
    result.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;

    if (const auto resolution = recordedResolution(result.properties, file)) {
        result.horizontalResolution = resolution->horizontal;
        result.verticalResolution = resolution->vertical;
    }
    return result;
}

} // namespace ostrel

/*
 * Copies the profile out of the image's metadata, so the result does not depend on the image
 * staying alive.
 */
#include "combine/ColourProfile.h"

#include <vips/vips.h>

namespace ostrel {

Bytes colourProfileOf(VipsImage* image) {
    if (!image || !vips_image_get_typeof(image, VIPS_META_ICC_NAME)) return {};
    const void* data = nullptr;
    std::size_t length = 0;
    if (vips_image_get_blob(image, VIPS_META_ICC_NAME, &data, &length) != 0 || !data) {
        // Keeps this failure out of libvips's shared error buffer, where later messages would
        // include it.
        vips_error_clear();
        return {};
    }
    const auto* begin = static_cast<const std::uint8_t*>(data);
    return Bytes(begin, begin + length);
}

} // namespace ostrel

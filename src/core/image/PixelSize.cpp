#include "image/PixelSize.h"

#include "image/VipsRuntime.h"

#include <vips/vips.h>

namespace ostrel {

std::optional<PixelSize> readPixelSize(const Bytes& image) {
    if (image.empty() || !startVipsFor(image)) return std::nullopt;
    // Opening an image reads its header only; pixels are decoded when something asks for them.
    VipsImage* header = vips_image_new_from_buffer(image.data(), image.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!header) {
        vips_error_clear();
        return std::nullopt;
    }
    const PixelSize size{vips_image_get_width(header), vips_image_get_height(header)};
    g_object_unref(header);
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    return size;
}

} // namespace ostrel

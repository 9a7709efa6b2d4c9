/*
 * Ties a libvips reference to shared handles and answers size questions from the image's header,
 * with zeros for an empty handle.
 */
#include "image/Image.h"

#include <vips/vips.h>

namespace ostrel {

Image Image::adopt(VipsImage* image) {
    Image result;
    // One unref, when the last copy goes, matches the one reference taken over.
    if (image) result.image_ = std::shared_ptr<VipsImage>(image, [](VipsImage* held) { g_object_unref(held); });
    return result;
}

int Image::width() const { return image_ ? vips_image_get_width(image_.get()) : 0; }

int Image::height() const { return image_ ? vips_image_get_height(image_.get()) : 0; }

int Image::bands() const { return image_ ? vips_image_get_bands(image_.get()) : 0; }

bool Image::hasAlpha() const { return image_ && vips_image_hasalpha(image_.get()); }

std::int64_t Image::bytes() const {
    if (!image_) return 0;
    // Widened first, so the product is 64-bit: 30000 × 30000 × 4 × 2 = 7,200,000,000 would
    // overflow an int.
    return std::int64_t{width()} * height() * bands() *
           static_cast<std::int64_t>(vips_format_sizeof(vips_image_get_format(image_.get())));
}

} // namespace ostrel

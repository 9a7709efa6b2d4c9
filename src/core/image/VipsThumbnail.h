#pragma once

#include "base/Bytes.h"
#include "image/RGBAThumbnail.h"

#include <vips/vips.h>

#include <memory>
#include <optional>

namespace ostrel {

struct VipsImageUnref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using VipsImageRef = std::unique_ptr<VipsImage, VipsImageUnref>;

// The first image in the bytes as a thumbnail of at most `maxPixels` on its longer side (smaller
// images keep their size), orientation applied, shrunk while loading where the format allows. Null
// when the bytes are unreadable or the picture is over the pixel limit of ThumbnailLimits.h. The
// image is lazy: its pixels are computed when it, or an image made from it, is written. `options` go
// to the loader ("fail_on=truncated", …).
VipsImageRef loadThumbnail(const Bytes& image, int maxPixels, const char* options = "");

// Makes the writing of this image (the one handed to a save or to memory) fail once it has worked
// for thumbnailTimeLimit from now.
void stopAfterThumbnailTimeLimit(VipsImage* written);

// The pixels of `image` as straight sRGB with alpha, 8 bits a sample (a grey picture becomes colour,
// a missing alpha opaque); with `timeLimited`, made within thumbnailTimeLimit. Absent when libvips
// cannot make them.
std::optional<RGBAImage> rgbaPixels(VipsImage* image, bool timeLimited);

} // namespace ostrel

#pragma once

#include "base/Bytes.h"

namespace ostrel {

// An Exif block (as libvips keeps it, "Exif\0\0" and a TIFF structure) without its thumbnail: the
// small JPEG and the second image directory that describes it are taken out, everything else is
// kept as it was. A block without a thumbnail, or one libexif cannot read, comes back unchanged.
Bytes exifWithoutThumbnail(const Bytes& exif);

} // namespace ostrel

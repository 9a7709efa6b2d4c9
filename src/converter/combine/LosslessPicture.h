#pragma once

#include "combine/PDFPageImage.h"
#include "image/Image.h"

#include <optional>
#include <string>

namespace ostrel {

// A decoded picture as 8-bit samples a PDF carries losslessly, compressed (flate) as they are worked
// out: grey pictures stay grey, every other one becomes RGB (its own RGB space with its profile, or
// sRGB), and an alpha band becomes a separate plane. A picture that is decoded while it is read is
// never held whole: only the compressed planes are. Absent when libvips cannot convert it or its
// pixels cannot be read, with libvips' reason in `detail` when one is given.
std::optional<PDFPageImage> losslessPicture(const Image& picture, std::string* detail = nullptr);

} // namespace ostrel

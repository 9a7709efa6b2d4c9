#pragma once

#include "combine/PDFPageImage.h"
#include "image/Image.h"

#include <optional>

namespace ostrel {

// A decoded picture as 8-bit samples a PDF carries losslessly: grey pictures stay grey, every other
// one becomes RGB (its own RGB space with its profile, or sRGB), and an alpha band becomes a separate
// plane. Absent when libvips cannot convert it.
std::optional<PDFPageImage> losslessPicture(const Image& picture);

} // namespace ostrel

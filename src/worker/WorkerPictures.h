#pragma once

#include "image/RGBAThumbnail.h"
#include "vocabulary/InputFile.h"

#include <optional>

namespace ostrel::WorkerPictures {

// The converter panel's picture of a file, at most `maxPixels` on its longer side: a photo through
// the image pipeline's thumbnail, a drawing drawn by the same renderer and within the same limits as
// its conversion (librsvg, never reaching outside the file), a small drawing drawn larger to fill the
// size. Absent for other kinds and for files that cannot be read.
std::optional<RGBAImage> picture(const InputFile& file, int maxPixels);

} // namespace ostrel::WorkerPictures

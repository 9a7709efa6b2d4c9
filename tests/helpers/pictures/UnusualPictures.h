#pragma once

// Pictures a PictureRecipe does not describe: a header that lies, a large picture in a small file, 16 bits
// a sample.

#include "base/Bytes.h"

#include <cstdint>
#include <string>

namespace ostrel::test {

// The picture with its header changed to claim another size, the pixel data left as it is: PNG (IHDR,
// its checksum mended) and baseline JPEG (SOF0).
Bytes claimingSize(Bytes picture, std::uint32_t width, std::uint32_t height);

// A valid PNG whose header declares `width` × `height` pixels over a tiny picture's data.
Bytes pngDeclaring(std::uint32_t width, std::uint32_t height);

// A GIF of a few dozen bytes whose header claims `width` × `height` pixels (up to 65535 each): what a
// hostile application offers to make a reader allocate without limit.
Bytes gifDeclaring(int width, int height);

// A whole, valid grey PNG of `width` × `height` black pixels, compressed as far as zlib goes: a large
// picture in a small file.
Bytes blackPNG(int width, int height);

// A picture of one 16-bit level in every sample, RGB or grey, in a format that keeps 16 bits (".png",
// ".tif").
Bytes sixteenBitPicture(const std::string& suffix, int width, int height, std::uint16_t level, bool grey = false);

} // namespace ostrel::test

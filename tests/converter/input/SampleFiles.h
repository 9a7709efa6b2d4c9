#pragma once

#include "base/Bytes.h"

#include <filesystem>
#include <string>

namespace ostrel::test {

// Small files of each kind, made now: images encoded by libvips, a Word document zipped by libzip,
// and the leading bytes of the other formats laid out byte by byte.
Bytes vipsImage(const std::string& suffix);  // ".png", ".jpg", ".gif", ".tif", ".webp"
Bytes svgDrawing();
Bytes pdfDocument();
Bytes wavSound();
Bytes aiffSound();
Bytes mp3Sound();
Bytes isoMedia(const std::string& majorBrand, const std::string& compatibleBrands = "");
Bytes oleWordDocument();
Bytes rtfDocument();
Bytes htmlDocument();
void writeZip(const std::filesystem::path& path, const std::string& entryName);

} // namespace ostrel::test

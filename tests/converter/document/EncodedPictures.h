#pragma once

#include <QColor>
#include <QImage>

#include <string>

namespace ostrel::test {

// `image` in a picture file of `format` ("PNG", "JPEG"), at `quality` (the writer's default: -1), as
// the text a document or a package entry holds.
std::string encoded(const QImage& image, const char* format, int quality = -1);

// A PNG of `width` × `height` pixels of one colour.
std::string filledPNG(int width, int height, QColor colour);

// `bytes` in base64, as a data: URL holds them.
std::string base64(const std::string& bytes);

} // namespace ostrel::test

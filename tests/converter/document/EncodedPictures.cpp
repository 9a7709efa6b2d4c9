/*
 * Makes pictures in memory for tests, encoding an image through a buffer into raw bytes that can
 * then be turned into base64.
 */
#include "EncodedPictures.h"

#include <QBuffer>

namespace ostrel::test {

std::string encoded(const QImage& image, const char* format, int quality) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return data.toStdString();
}

std::string filledPNG(int width, int height, QColor colour) {
    // This format has no alpha, so the PNG is opaque.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return encoded(image, "PNG");
}

std::string base64(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

} // namespace ostrel::test

/*
 * Makes a thumbnail by way of the cheap checks first (regular file, size, MIME type), and only
 * then reads and decodes the bytes.
 */
#include "xdg/ImageFileThumbnailer.h"

#include "image/RGBAThumbnail.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace ostrel {

std::optional<QImage> ImageFileThumbnailer::thumbnail(const QString& path, int maxPixels) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxFileBytes_) return std::nullopt;
    if (!QMimeDatabase().mimeTypeForFile(info).name().startsWith(QLatin1String("image/"))) return std::nullopt;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte more than allowed is asked for, so a file that grew after the size check shows up
    // as too large.
    const QByteArray data = file.read(maxFileBytes_ + 1);
    if (data.size() > maxFileBytes_) return std::nullopt;

    const Bytes bytes(data.begin(), data.end());
    const auto rgba = makeRGBAThumbnail(bytes, maxPixels);
    if (!rgba) return std::nullopt;
    const QImage view(rgba->pixels.data(), rgba->width, rgba->height, rgba->width * 4, QImage::Format_RGBA8888);
    // The view only borrows the pixels of rgba, which are freed on return; the copy owns its own.
    return view.copy();
}

} // namespace ostrel

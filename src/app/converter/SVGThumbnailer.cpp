/*
 * Draws an SVG file into a transparent image, giving up early: the file's size is checked first,
 * then whether it parses, then whether it has a usable area.
 */
#include "converter/SVGThumbnailer.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace ostrel {

std::optional<QImage> SVGThumbnailer::thumbnail(const QString& path, int maxPixels) {
    const QFileInfo info(path);
    if (maxPixels <= 0 || !info.isFile() || info.size() > maxFileBytes_) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Reading one byte past the limit reveals a file that grew after the size check.
    const QByteArray data = file.read(maxFileBytes_ + 1);
    if (data.size() > maxFileBytes_) return std::nullopt;

    QSvgRenderer renderer;
    if (!renderer.load(data) || !renderer.isValid()) return std::nullopt;
    QSizeF size = renderer.defaultSize();
    if (size.isEmpty()) size = renderer.viewBoxF().size();
    // Written as a negated comparison so that NaN, which fails every comparison, is turned away
    // too.
    if (!(size.width() > 0 && size.height() > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height())) {
        return std::nullopt;
    }
    const QSizeF fitted = size.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio);
    // A very thin drawing may round to zero: 1000 × 2 fitted into 100 gives 100 × 0.2, which
    // becomes 100 × 1.
    QImage image(std::max(1, static_cast<int>(std::lround(fitted.width()))),
                 std::max(1, static_cast<int>(std::lround(fitted.height()))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), image.size()));
    painter.end();
    return image;
}

} // namespace ostrel

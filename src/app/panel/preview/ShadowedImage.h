#pragma once

#include <QPixmap>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace ostrel::preview {

// The largest size of `image` that fits in `bounds` with its aspect ratio kept; with `enlarge`
// false, never larger than the image itself.
QSizeF fittedSize(const QSizeF& image, const QSizeF& bounds, bool enlarge);

// Draws `pixmap` into `target` with rounded corners of `radius`, over a soft black shadow one pixel
// down with `shadowAlpha` opacity (none at 0), all at `opacity`.
void drawShadowedImage(QPainter& painter, const QRectF& target, const QPixmap& pixmap, qreal radius, qreal shadowAlpha,
                       qreal opacity);

} // namespace ostrel::preview

/*
 * Scales a picture to fit an area and paints it with an optional shadow. Callers place the size
 * from fittedSize() themselves and pass the rectangle on; drawShadowedImage() stretches the pixmap
 * to it without checking proportions.
 */
#include "panel/preview/ShadowedImage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ostrel::preview {

QSizeF fittedSize(const QSizeF& image, const QSizeF& bounds, bool enlarge) {
    if (image.isEmpty() || bounds.isEmpty()) return {0, 0};
    // The tighter side decides: 400 by 200 in 220 by 180 gives min(0.55, 0.9), so 220 by 110. The
    // check above rules out a division by zero.
    qreal scale = std::min(bounds.width() / image.width(), bounds.height() / image.height());
    if (!enlarge) scale = std::min(scale, 1.0);
    return image * scale;
}

void drawShadowedImage(QPainter& painter, const QRectF& target, const QPixmap& pixmap, qreal radius, qreal shadowAlpha,
                       qreal opacity) {
    if (target.isEmpty() || pixmap.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity);
    if (shadowAlpha > 0) {
        // A blur of radius 3 drawn as rings that fade outwards.
        constexpr int blur = 3;
        const QRectF shadow = target.translated(0, 1);
        painter.setPen(Qt::NoPen);
        // The rings overlap, so darkness builds up inwards. At a shadowAlpha of 0.15 each of the
        // four has 0.0375: the outermost edge gets one layer, the middle all four, about 0.14
        // together.
        for (int ring = blur; ring >= 0; --ring) {
            QColor color(0, 0, 0);
            color.setAlphaF(static_cast<float>(shadowAlpha / (blur + 1)));
            painter.setBrush(color);
            painter.drawRoundedRect(shadow.adjusted(-ring, -ring, ring, ring), radius + ring, radius + ring);
        }
    }
    QPainterPath clip;
    clip.addRoundedRect(target, radius, radius);
    // Set only after the shadow, which reaches outside the target and would be cut off. restore()
    // removes the clip again.
    painter.setClipPath(clip);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

} // namespace ostrel::preview

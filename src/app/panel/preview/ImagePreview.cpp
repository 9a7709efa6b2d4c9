/*
 * Converts the image to a pixmap once and fits it to the widget at each paint, so resizing needs
 * no extra handling.
 */
#include "panel/preview/ImagePreview.h"

#include "panel/preview/ShadowedImage.h"

#include <QPainter>

namespace ostrel::preview {

// The size takes the pixel ratio into account: 800 by 600 pixels at ratio 2 count as 400 by 300.
ImagePreview::ImagePreview(const QImage& image, QWidget* parent)
    : QWidget(parent), pixmap_(QPixmap::fromImage(image)), size_(image.deviceIndependentSize()) {
    setObjectName(QStringLiteral("image"));
}

QRectF ImagePreview::imageRect() const {
    const QRectF area = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    const QSizeF size = fittedSize(size_, area.size(), false);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(area.center());
    return target;
}

void ImagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawShadowedImage(painter, imageRect(), pixmap_, 6, 0.12, 1.0);
}

} // namespace ostrel::preview

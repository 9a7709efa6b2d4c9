/*
 * Draws a panel's rounded background and, where the screen has no compositor, cuts the window to
 * the same outline. Painting and masking both build their path with roundedShape(), so they agree
 * as long as callers pass the same corner radius.
 */
#include "panel/RoundedPanel.h"

#include "x11/X11Compositing.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace ostrel {
namespace {

QPainterPath roundedShape(const QWidget& panel, int cornerRadius) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(panel.rect()), cornerRadius, cornerRadius);
    return shape;
}

} // namespace

void paintRoundedPanel(QWidget& panel, int cornerRadius) {
    QPainter painter(&panel);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath background = roundedShape(panel, cornerRadius);
    painter.fillPath(background, panel.palette().color(QPalette::Window));
    // The outline runs along the widget's border, so the outer half of this stroke is clipped.
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.drawPath(background);
}

void shapeRoundedPanel(QWidget& panel, int cornerRadius) {
    if (screenIsComposited()) {
        // Removes a mask that an earlier call may have set while there was no compositor.
        panel.clearMask();
    } else {
        panel.setMask(QRegion(roundedShape(panel, cornerRadius).toFillPolygon().toPolygon()));
    }
}

} // namespace ostrel

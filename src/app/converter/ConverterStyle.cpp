/*
 * Stateless helpers for the converter widgets' fonts, focus ring and secondary text.
 */
#include "converter/ConverterStyle.h"

#include "panel/PanelStyle.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <cmath>

namespace ostrel::ConverterStyle {

QFont font(double points, QFont::Weight weight) {
    return PanelStyle::font(static_cast<int>(std::ceil(points)), weight);
}

void drawFocusRing(QPainter& painter, const QRectF& shape, double radius, const QColor& accent, bool onAccent) {
    painter.save();
    QPen pen(onAccent ? QColor(Qt::white) : accent, 1.5);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The 1.5-wide pen is centred on a path inset by 1, so the stroke lies 0.25 to 1.75 inside the
    // edge; the radius shrinks equally to keep the corners concentric.
    painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    painter.restore();
}

void useSecondaryText(QWidget& label) {
    QPalette palette = label.palette();
    // Only the text role changes; the label's other colours stay.
    palette.setColor(QPalette::WindowText, PanelStyle::secondary(palette));
    label.setPalette(palette);
}

} // namespace ostrel::ConverterStyle

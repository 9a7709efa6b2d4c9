#pragma once

#include <QFont>

class QColor;
class QPainter;
class QRectF;
class QWidget;

namespace ostrel::ConverterStyle {

// The converter's sizes are given in points, some with halves; a point is a device-independent
// pixel here, and fonts are sized in whole pixels, so halves round up.
QFont font(double points, QFont::Weight weight = QFont::Normal);

// The ring that shows keyboard focus on a custom-drawn control, inside `shape` (a rounded rectangle
// of radius `radius`); drawn in white on a control filled with the accent colour.
void drawFocusRing(QPainter& painter, const QRectF& shape, double radius, const QColor& accent, bool onAccent);

// The label's text in the secondary colour.
void useSecondaryText(QWidget& label);

} // namespace ostrel::ConverterStyle

#include "panel/PanelStyle.h"

#include <QApplication>

namespace ostrel::PanelStyle {

QFont font(int points, QFont::Weight weight) {
    QFont result = QApplication::font();
    result.setPixelSize(points);
    result.setWeight(weight);
    return result;
}

QFont monospacedDigitsFont(int points, QFont::Weight weight) {
    // The sans fonts of the desktops (DejaVu, Cantarell, Noto) give their digits equal widths already.
    return font(points, weight);
}

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

QColor primary(const QPalette& palette) { return palette.color(QPalette::WindowText); }
QColor secondary(const QPalette& palette) { return withAlpha(primary(palette), 0.55); }
QColor tertiary(const QPalette& palette) { return withAlpha(primary(palette), 0.26); }
QColor selectedContent(const QPalette& palette) { return palette.color(QPalette::Active, QPalette::Highlight); }

} // namespace ostrel::PanelStyle

#include "panel/PanelStyle.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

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

namespace {

double channel(double value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); }

double luminance(const QColor& color) {
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

QColor mix(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& color, const QColor& background) {
    QColor opaque = background;
    opaque.setAlpha(255);
    return mix(opaque, color, color.alphaF());
}

QColor legible(const QColor& color, const QColor& background, double ratio) {
    const QColor start = over(color, background);
    if (contrastRatio(start, background) >= ratio) return start;
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const QColor target = contrastRatio(white, background) > contrastRatio(black, background) ? white : black;
    // The contrast grows steadily on the way to the target, so the first step that reaches it is the
    // least change.
    constexpr int steps = 64;
    for (int step = 1; step < steps; ++step) {
        const QColor candidate = mix(start, target, static_cast<double>(step) / steps);
        if (contrastRatio(candidate, background) >= ratio) return candidate;
    }
    return target;
}

QColor primary(const QPalette& palette) { return palette.color(QPalette::WindowText); }

QColor secondary(const QPalette& palette) {
    return legible(withAlpha(primary(palette), 0.55), palette.color(QPalette::Window), textTarget);
}

QColor tertiary(const QPalette& palette) {
    return legible(withAlpha(primary(palette), 0.26), palette.color(QPalette::Window), symbolTarget);
}

QColor selectedContent(const QPalette& palette) {
    // The background that white text must stand on: legible() works on the text, so the highlight
    // is moved as a text colour would be against white.
    return legible(palette.color(QPalette::Active, QPalette::Highlight), Qt::white, textTarget);
}

QColor prominentFace(const QPalette& palette) {
    // Styles shade a button's face up to about 40% lighter than the palette's colour.
    QColor face = selectedContent(palette);
    for (int step = 0; step < 32 && contrastRatio(Qt::white, face.lighter(140)) < textTarget; ++step) face = face.darker(108);
    return face;
}

} // namespace ostrel::PanelStyle

#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace ostrel::PanelStyle {

// The panels' sizes are given in points; on this platform a point is a device-independent pixel, so
// fonts are sized in pixels.
QFont font(int points, QFont::Weight weight = QFont::Normal);

// The same with digits of equal width, for counts and key hints.
QFont monospacedDigitsFont(int points, QFont::Weight weight = QFont::Normal);

// `color` with the opacity `alpha` (0 to 1).
QColor withAlpha(QColor color, qreal alpha);

// The least contrast, in WCAG's ratio, that text and symbols keep against what lies behind them.
inline constexpr double textContrast = 4.5;
inline constexpr double symbolContrast = 3.0;

// What the derived colours aim at: a little more, since anti-aliasing draws the thin strokes of small
// type and symbols lighter than their colour, and button faces are shaded.
inline constexpr double textTarget = 5.0;
inline constexpr double symbolTarget = 3.5;

// WCAG's contrast ratio of two colours (1 to 21); their opacity plays no part.
double contrastRatio(const QColor& a, const QColor& b);

// `color` as it shows over the opaque `background`: its opacity blended in.
QColor over(const QColor& color, const QColor& background);

// `color` over `background`, moved towards black or white (whichever stands farther from the
// background) just as far as it takes to reach `ratio` against it; unchanged when it already does.
QColor legible(const QColor& color, const QColor& background, double ratio);

// Text colours: the primary one of the palette, and the secondary and tertiary ones derived from it,
// each still legible on the window's background (tertiary is for symbols).
QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);

// The system's colour of selected content (the palette's highlight), dark or light enough for white
// text over it.
QColor selectedContent(const QPalette& palette);

// The colour of a prominent button's face, for white text: the selected content's colour, darker where
// it takes, so that the text still stands out where the style shades the face lighter.
QColor prominentFace(const QPalette& palette);

inline const QColor orange{255, 149, 0};
inline const QColor green{52, 199, 89};
inline const QColor red{255, 59, 48};

} // namespace ostrel::PanelStyle

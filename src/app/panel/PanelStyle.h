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

// Text colours: the primary one of the palette, and the secondary and tertiary ones derived from it.
QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);

// The system's colour of selected content (the palette's highlight).
QColor selectedContent(const QPalette& palette);

inline const QColor orange{255, 149, 0};
inline const QColor green{52, 199, 89};
inline const QColor red{255, 59, 48};

} // namespace ostrel::PanelStyle

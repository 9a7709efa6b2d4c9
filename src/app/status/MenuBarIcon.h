#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace ostrel {

// The tray icon, drawn in code: two shells around three bars, and a variant with a small dot at the
// top right that marks memory pressure above normal. It is a template: only its opacity is drawn, in
// the colour of the desktop's text, and dimmed it shows at half strength (history paused). The
// design is 18 × 18; it is drawn anew for every size and device pixel ratio asked for, with the bars
// on whole device pixels so that they stay sharp at small sizes. Main thread only.
namespace MenuBarIcon {

// The shared icons, made once: compare them with `QIcon::cacheKey` to tell whether a tray needs a new
// one. Their disabled mode is their dimmed look too.
const QIcon& image();
const QIcon& imageWithDot();
// The same at half strength in every mode, for the tray while history is paused.
const QIcon& dimmed(bool withDot);

// "Ostrel", or "Ostrel, memory pressure high" with the dot.
QString accessibleName(bool withDot);

// The icon `size` device-independent pixels square at `dpr` device pixels per pixel, in `colour` at
// `opacity`; the image carries the ratio.
QImage render(bool withDot, int size, qreal dpr, const QColor& colour, qreal opacity = 1.0);

// The opacity of the dimmed look.
inline constexpr qreal dimmedOpacity = 0.5;

} // namespace MenuBarIcon
} // namespace ostrel

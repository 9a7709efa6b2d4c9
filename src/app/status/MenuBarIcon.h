#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace ostrel {

// The tray icon, drawn in code: two shells around three bars, and a variant with a small dot at the
// top right that marks memory pressure above normal. It is a template: only its opacity is drawn, in
// an ink chosen for the tray it sits on (or the palette's text colour, beside the program's own
// text), and dimmed it shows at half strength (history paused). The
// design is 18 × 18; it is drawn anew for every size and device pixel ratio asked for, with the bars
// on whole device pixels so that they stay sharp at small sizes. Main thread only.
namespace MenuBarIcon {

// The plain icon in the palette's text colour, made once, for the program's own windows. Its disabled
// mode is its dimmed look.
const QIcon& image();
// The tray's icons, drawn in `ink`, with or without the dot, plain or dimmed (at half strength in
// every mode, while history is paused). Each is made once: the same arguments give the same icon, so
// comparing `QIcon::cacheKey` tells whether a tray needs a new one.
const QIcon& inInk(bool withDot, bool dimmed, const QColor& ink);

// "Ostrel", or "Ostrel, memory pressure high" with the dot.
QString accessibleName(bool withDot);

// The icon `size` device-independent pixels square at `dpr` device pixels per pixel, in `colour` at
// `opacity`; the image carries the ratio.
QImage render(bool withDot, int size, qreal dpr, const QColor& colour, qreal opacity = 1.0);

// The opacity of the dimmed look.
inline constexpr qreal dimmedOpacity = 0.5;

} // namespace MenuBarIcon
} // namespace ostrel

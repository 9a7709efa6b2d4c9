#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <span>
#include <string_view>

namespace ostrel::SymbolIcons {

// The named symbols the panels draw ("magnifyingglass", "doc.on.doc", …). Each stands for a
// freedesktop icon name of the desktop's icon theme and has a small drawing of our own, used when the
// theme has no such icon, so a bare session draws the same as a desktop without the theme.

// Every symbol name known, in no particular order.
std::span<const std::string_view> names();

// The freedesktop icon name that stands for `symbol`; empty for an unknown symbol.
QString themeName(std::string_view symbol);

// The resource path of our own drawing of `symbol`; empty for an unknown symbol.
QString fallbackPath(std::string_view symbol);

// The theme's icon, else our own drawing; a null icon for an unknown symbol.
QIcon icon(std::string_view symbol);

// Our own drawing alone, whatever the theme holds; a null icon for an unknown symbol.
QIcon fallbackIcon(std::string_view symbol);

// The symbol drawn in a single colour, `size` device-independent pixels square, at the device pixel
// ratio `dpr`: symbols take the colour of the text around them. Null for an unknown symbol.
QPixmap tinted(std::string_view symbol, int size, const QColor& color, qreal dpr = 1.0);

// The same as an icon for buttons and menus, drawn for one and two device pixels per pixel.
QIcon inked(std::string_view symbol, int size, const QColor& color);

} // namespace ostrel::SymbolIcons

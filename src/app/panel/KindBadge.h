#pragma once

#include "clip/ClipItem.h"

#include <QColor>
#include <QImage>

#include <string_view>
#include <variant>

class QPainter;
class QPalette;
class QRectF;

namespace ostrel::KindBadge {

// What the 24-point square at the start of a history row shows: a symbol for the item's kind, a
// colour item's colour, or an image item's thumbnail.
struct Symbol {
    std::string_view name;
};
struct Swatch {
    QColor color;
};
struct Thumbnail {
    QImage image;
};
using Content = std::variant<Symbol, Swatch, Thumbnail>;

inline constexpr int size = 24;

// Colours whose title is not a hex colour show the palette, images whose thumbnail bytes are missing
// or unreadable the photo symbol. The thumbnail is decoded at each call.
Content content(const ClipItem& item);

// Draws the badge of `item` in `rect` (24 × 24).
void paint(QPainter& painter, const QRectF& rect, const ClipItem& item, bool isSelected, const QPalette& palette);

} // namespace ostrel::KindBadge

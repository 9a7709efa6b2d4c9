/*
 * Draws the small square that tells the kind of an entry. content() first decides what to show,
 * namely a symbol, a colour swatch or a thumbnail, and paint() then draws whichever it was given.
 * Data that cannot be used, such as a colour that does not parse or an image that does not decode,
 * falls back to the symbol of its kind, so the badge is not left empty.
 */
#include "panel/KindBadge.h"

#include "clip/ClipClassifier.h"
#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace ostrel::KindBadge {

Content content(const ClipItem& item) {
    switch (item.kind) {
    case ClipKind::text: return Symbol{"text.alignleft"};
    case ClipKind::link: return Symbol{"link"};
    case ClipKind::color:
        // The colour is read from the entry's title; if that is no hex colour, the palette symbol
        // stands in.
        if (const auto components = ClipClassifier::hexColorComponents(item.title))
            return Swatch{QColor::fromRgbF(static_cast<float>(components->r), static_cast<float>(components->g),
                                           static_cast<float>(components->b), static_cast<float>(components->a))};
        return Symbol{"paintpalette"};
    case ClipKind::image:
        if (item.thumbnail && !item.thumbnail->empty()) {
            QImage image = QImage::fromData(item.thumbnail->data(), static_cast<int>(item.thumbnail->size()));
            // fromData() gives a null image for bytes it cannot decode, and the photo symbol is
            // used then. The decoding is repeated at each paint.
            if (!image.isNull()) return Thumbnail{std::move(image)};
        }
        return Symbol{"photo"};
    // A count of 0 or 1 shows a single page, 2 or more a stack.
    case ClipKind::file: return Symbol{item.fileCount < 2 ? "doc" : "doc.on.doc"};
    }
    return Symbol{"doc"};
}

namespace {

QPainterPath rounded(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

void paint(QPainter& painter, const QRectF& rect, const ClipItem& item, bool isSelected, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip rounds the corners of whatever is drawn, the thumbnail included, and lasts until
    // restore().
    painter.setClipPath(rounded(rect, 6));
    const Content shown = content(item);
    if (const auto* symbol = std::get_if<Symbol>(&shown)) {
        painter.fillPath(rounded(rect, 6), isSelected ? PanelStyle::withAlpha(Qt::white, 0.18)
                                                      : PanelStyle::withAlpha(PanelStyle::primary(palette), 0.06));
        const QColor ink = isSelected ? QColor(Qt::white) : PanelStyle::secondary(palette);
        const int side = 14;
        // The side is in logical pixels; the device's ratio is passed along so that the symbol
        // stays sharp on a scaled screen.
        const QPixmap pixmap = SymbolIcons::tinted(symbol->name, side, ink, painter.device()->devicePixelRatioF());
        // Half the side off the centre: for a centre at (30, 18) the symbol starts at (23, 11).
        const QPointF corner = rect.center() - QPointF(side / 2.0, side / 2.0);
        painter.drawPixmap(corner, pixmap);
    } else if (const auto* swatch = std::get_if<Swatch>(&shown)) {
        const QRectF inner = rect.adjusted(3, 3, -3, -3);
        painter.fillPath(rounded(inner, 5), swatch->color);
        // A faint edge, unless the colour is close to what lies around it (the selected row's own colour,
        // the panel's): then the edge is drawn as a symbol is, so that the swatch does not vanish.
        const QColor around = isSelected ? PanelStyle::selectedContent(palette) : palette.color(QPalette::Window);
        QColor edge = PanelStyle::withAlpha(PanelStyle::primary(palette), 0.15);
        qreal width = 1;
        // A see-through colour is first laid over its surroundings, since the contrast that counts
        // is that of the colour as it appears.
        if (PanelStyle::contrastRatio(PanelStyle::over(swatch->color, around), around) < PanelStyle::symbolContrast) {
            edge = isSelected ? QColor(Qt::white) : PanelStyle::legible(PanelStyle::secondary(palette), around, PanelStyle::symbolTarget);
            width = 1.5;
        }
        painter.setPen(QPen(edge, width));
        // A pen draws half its width on either side of the path, so the path moves in by that half
        // to keep the edge within the swatch. At a width of 1.5 it moves in by 0.75 and the radius
        // drops from 5 to 4.25.
        painter.drawPath(rounded(inner.adjusted(width / 2, width / 2, -width / 2, -width / 2), 5 - width / 2));
    } else if (const auto* thumbnail = std::get_if<Thumbnail>(&shown)) {
        // Fill the square, keeping the aspect ratio; the clip cuts what overflows.
        const QSizeF scaled = QSizeF(thumbnail->image.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(rect.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, thumbnail->image);
    }
    painter.restore();
}

} // namespace ostrel::KindBadge

/*
 * Draws the tray icon from vector shapes each time a picture is wanted. An icon engine receives
 * Qt's requests, turns them into a logical size, a ratio, a colour and an opacity, and passes
 * these to `render`, which scales the design to the pixel count and draws it on a transparent
 * image of its own. The icons handed out are kept in function statics, while the engine keeps no
 * pictures.
 */
#include "status/MenuBarIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace ostrel::MenuBarIcon {
namespace {

// The side of the design square. A picture 22 pixels wide is drawn at 22 / 18, about 1.22.
constexpr double design = 18.0;

// A rectangle of the design with its top and bottom edges moved onto whole device pixels, at least one
// pixel high; the sides keep their place.
QRectF onPixels(double x, double y, double width, double height, double scale) {
    // Both edges are rounded, not the height. At 22 pixels the middle bar (8.9, height 1.7) runs
    // from 10.88 to 12.96 and so fills rows 11 to 13, two pixels; the bar at 7.3 runs from 8.92 to
    // 10.27 and fills one, from 9 to 10.
    const double top = std::round(y * scale);
    const double bottom = std::max(top + 1, std::round((y + height) * scale));
    return {x * scale, top, width * scale, bottom - top};
}

void fillBar(QPainter& painter, double x, double y, double width, double height, double scale, const QColor& colour) {
    const QRectF bar = onPixels(x, y, width, height, scale);
    const double radius = bar.height() / 2;
    QPainterPath path;
    path.addRoundedRect(bar, radius, radius);
    painter.fillPath(path, colour);
}

// The upper shell, in design coordinates (y downwards); the lower one is its mirror image across the
// icon's middle line.
QPainterPath upperShell() {
    QPainterPath path;
    path.moveTo(2, 7.6);
    path.lineTo(2, 6.34);
    path.cubicTo(2, 4, 4.52, 4, 9, 4);
    path.cubicTo(13.48, 4, 16, 4, 16, 6.34);
    path.lineTo(16, 7.6);
    path.closeSubpath();
    return path;
}

// The centre of the middle bar, 8.9 + 1.7 / 2. The outer bars mirror each other across it too, so
// moving a bar means moving this as well.
constexpr double middleLine = 9.75;

// Maps y to 19.5 − y: the shell's outer edge goes from 4 to 15.5, its inner one from 7.6 to 11.9.
QPainterPath lowerShell() { return QTransform(1, 0, 0, -1, 0, 2 * middleLine).map(upperShell()); }

// Needs a painter on a transparent image of its own: the gap around the dot erases whatever lies
// beneath it.
void draw(QPainter& painter, bool withDot, double scale, const QColor& colour) {
    painter.setRenderHint(QPainter::Antialiasing);
    QColor faint = colour;
    faint.setAlphaF(static_cast<float>(colour.alphaF() * 0.42));
    const QTransform toPixels = QTransform::fromScale(scale, scale);
    painter.fillPath(toPixels.map(upperShell()), colour);
    fillBar(painter, 1.5, 7.3, 15, 1.1, scale, colour);
    fillBar(painter, 2, 8.9, 14, 1.7, scale, faint);
    fillBar(painter, 1.5, 11.1, 15, 1.1, scale, colour);
    painter.fillPath(toPixels.map(lowerShell()), colour);
    if (!withDot) return;
    // A gap around the dot, cut into the upper shell, then the dot.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Shares its centre (15.1, 2.9) with the dot. The radii are 3.5 and 2, which leaves a clear
    // ring 1.5 wide; change the two rectangles together.
    painter.drawEllipse(QRectF(11.6 * scale, -0.6 * scale, 7 * scale, 7 * scale));
    // Without this the dot would be erased too, not painted.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(13.1 * scale, 0.9 * scale, 4 * scale, 4 * scale));
}

// Draws the icon for whatever size and ratio is asked for, in its ink or else the palette's text colour.
class IconEngine final : public QIconEngine {
public:
    IconEngine(bool withDot, qreal opacity, std::optional<QColor> ink = std::nullopt)
        : withDot_(withDot), opacity_(opacity), ink_(std::move(ink)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The picture is made at the device's own ratio, so that it need not be stretched on a
        // dense screen.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int size = std::min(rect.width(), rect.height());
        painter->drawImage(QRect(rect.topLeft(), QSize(size, size)), picture(size, dpr, mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon asks for the size in device pixels here.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int side = std::min(size.width(), size.height());
        // `render` multiplies by the ratio again, so it is divided out first: 44 device pixels at
        // scale 2 become 22 logical ones and give a picture of 44.
        const int logical = std::max(1, static_cast<int>(std::lround(side / std::max(scale, 1.0))));
        return QPixmap::fromImage(picture(logical, scale, mode));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}};
    }

    QString key() const override { return QStringLiteral("ostrel-menu-bar-icon"); }
    QIconEngine* clone() const override { return new IconEngine(withDot_, opacity_, ink_); }
    QString iconName() override { return accessibleName(withDot_); }

private:
    QImage picture(int size, qreal dpr, QIcon::Mode mode) const {
        // Looked up at each drawing, so an icon without an ink takes up a changed palette the next
        // time it is drawn.
        const QColor colour = ink_.value_or(QGuiApplication::palette().color(QPalette::WindowText));
        const qreal opacity = opacity_ * (mode == QIcon::Disabled ? dimmedOpacity : 1.0);
        return render(withDot_, size, dpr, colour, opacity);
    }

    bool withDot_;
    qreal opacity_;
    std::optional<QColor> ink_;
};

} // namespace

const QIcon& image() {
    static const QIcon icon(new IconEngine(false, 1.0));
    return icon;
}

const QIcon& inInk(bool withDot, bool dim, const QColor& ink) {
    // Entries are never removed, and a map leaves its elements in place as it grows, so the
    // returned references stay valid.
    static std::map<std::tuple<bool, bool, QRgb>, QIcon> icons;
    const auto key = std::make_tuple(withDot, dim, ink.rgba());
    auto found = icons.find(key);
    if (found == icons.end()) {
        found = icons.emplace(key, QIcon(new IconEngine(withDot, dim ? dimmedOpacity : 1.0, ink))).first;
    }
    return found->second;
}

QString accessibleName(bool withDot) {
    return withDot ? QStringLiteral("Ostrel, memory pressure high") : QStringLiteral("Ostrel");
}

QImage render(bool withDot, int size, qreal dpr, const QColor& colour, qreal opacity) {
    // Rounded to whole pixels, at least one: 22 at 1.5 gives 33. The drawing's scale comes from
    // this count, so the design fills the image exactly.
    const int pixels = std::max(1, static_cast<int>(std::lround(size * dpr)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        draw(painter, withDot, pixels / design, colour);
    }
    // The shells reach 7.6 and the bars begin at 7.3: painting each at half strength would give
    // 0.75 in that strip.
    if (opacity < 1.0) {
        // The whole drawing at that strength: where shapes overlap, the result is not darker.
        QImage faded(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(opacity);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(faded);
    }
    // Set last, because a painter on an image with a ratio scales its coordinates by it, and
    // `draw` already works in device pixels.
    image.setDevicePixelRatio(dpr);
    return image;
}

} // namespace ostrel::MenuBarIcon

#include "status/StatusPanelPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ostrel::StatusPanelPlacement {
namespace {

// QRect's right and bottom are the last pixel inside; these are the first outside.
int rightOf(const QRect& r) { return r.x() + r.width(); }
int bottomOf(const QRect& r) { return r.y() + r.height(); }

QRect between(int left, int top, int right, int bottom) { return {left, top, right - left, bottom - top}; }

// Keeps a panel of `length` within [low + margin, high − length − margin], the upper bound winning.
int keptInside(int start, int length, int low, int high) {
    if (start <= low + margin) start = low + margin;
    return std::min(start, high - length - margin);
}

// Keeps a panel of `length` within [low, high − length], the lower bound winning.
int keptWithin(int start, int length, int low, int high) { return std::max(std::min(start, high - length), low); }

const PanelPlacement::ScreenFrames* screenFor(const std::optional<QRect>& anchor, QPoint pointer,
                                                const PanelPlacement::ScreenLayout& layout) {
    if (anchor) {
        for (const auto& screen : layout.screens) {
            if (screen.frame.intersects(*anchor)) return &screen;
        }
    }
    for (const auto& screen : layout.screens) {
        if (screen.frame.contains(pointer)) return &screen;
    }
    return layout.primary ? &*layout.primary : nullptr;
}

// The visible frame without the icon's side: up to `gap` beyond the icon's far edge (or, without an
// icon, beyond the visible frame's edge), and `margin` inside the other edges.
QRect roomFor(Edge edge, const QRect& v, const std::optional<QRect>& anchor) {
    const int left = v.x() + margin;
    const int top = v.y() + margin;
    const int right = rightOf(v) - margin;
    const int bottom = bottomOf(v) - margin;
    switch (edge) {
    case Edge::top:
        return between(left, std::max((anchor ? bottomOf(*anchor) : v.y()) + gap, v.y()), right, bottom);
    case Edge::bottom:
        return between(left, top, right, std::min((anchor ? anchor->y() : bottomOf(v)) - gap, bottomOf(v)));
    case Edge::left:
        return between(std::max((anchor ? rightOf(*anchor) : v.x()) + gap, v.x()), top, right, bottom);
    case Edge::right:
        return between(left, top, std::min((anchor ? anchor->x() : rightOf(v)) - gap, rightOf(v)), bottom);
    }
    return v;
}

} // namespace

Edge trayEdge(const QRect& anchor, const PanelPlacement::ScreenFrames& screen) {
    const QPointF centre = QRectF(anchor).center();
    // The desktop's panel holding the tray takes its strip off the visible frame: an icon outside the
    // visible frame lies on that strip.
    const QRect& v = screen.visibleFrame;
    if (centre.y() < v.y()) return Edge::top;
    if (centre.y() >= bottomOf(v)) return Edge::bottom;
    if (centre.x() < v.x()) return Edge::left;
    if (centre.x() >= rightOf(v)) return Edge::right;
    const QRect& f = screen.frame;
    const double distances[] = {std::abs(centre.y() - f.y()), std::abs(bottomOf(f) - centre.y()),
                                std::abs(centre.x() - f.x()), std::abs(rightOf(f) - centre.x())};
    const auto nearest = std::min_element(std::begin(distances), std::end(distances)) - std::begin(distances);
    return static_cast<Edge>(nearest);
}

std::optional<Placement> placementFor(QSize size, const std::optional<QRect>& anchor, QPoint pointer,
                                      const PanelPlacement::ScreenLayout& screens) {
    const PanelPlacement::ScreenFrames* screen = screenFor(anchor, pointer, screens);
    if (!screen) return std::nullopt;
    const QRect& v = screen->visibleFrame;
    const QPointF centre = anchor ? QRectF(*anchor).center() : QPointF(pointer);
    const Edge edge = trayEdge(anchor.value_or(QRect(pointer, QSize(1, 1))), *screen);
    const QRect room = roomFor(edge, v, anchor);
    const int w = size.width();
    const int h = size.height();
    const int across = static_cast<int>(std::lround(centre.x() - w / 2.0));
    const int along = static_cast<int>(std::lround(centre.y() - h / 2.0));
    QRect frame;
    switch (edge) {
    case Edge::top:
        frame = QRect(keptInside(across, w, v.x(), rightOf(v)), room.y(), w, h);
        break;
    case Edge::bottom:
        frame = QRect(keptInside(across, w, v.x(), rightOf(v)), bottomOf(room) - h, w, h);
        break;
    case Edge::left:
        frame = QRect(room.x(), keptWithin(along, h, room.y(), bottomOf(room)), w, h);
        break;
    case Edge::right:
        frame = QRect(rightOf(room) - w, keptWithin(along, h, room.y(), bottomOf(room)), w, h);
        break;
    }
    return Placement{frame, room, edge};
}

QRect fitted(const QRect& frame, QSize size, const Placement& placement) {
    if (frame.size() == size) return frame;
    const int w = size.width();
    const int h = size.height();
    const QRect& room = placement.room;
    // From a bottom tray the bottom edge stays by the icon, from a right one the right edge.
    const int x = placement.edge == Edge::right ? rightOf(frame) - w : frame.x();
    const int y = placement.edge == Edge::bottom ? bottomOf(frame) - h
                                                 : keptWithin(frame.y(), h, room.y(), bottomOf(room));
    return {x, y, w, h};
}

} // namespace ostrel::StatusPanelPlacement

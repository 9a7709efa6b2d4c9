#include "status/StatusPanelPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ostrel::StatusPanelPlacement {
namespace {

// QRect's right and bottom are the last pixel inside; these are the first outside.
int rightOf(const QRect& r) { return r.x() + r.width(); }
int bottomOf(const QRect& r) { return r.y() + r.height(); }

// Keeps a panel of `length` within [low + margin, high − length − margin], the upper bound winning.
int keptInside(int start, int length, int low, int high) {
    if (start <= low + margin) start = low + margin;
    return std::min(start, high - length - margin);
}

// The vertical place: `margin` above the bottom at most, never above the top.
int keptVertically(int y, int height, const QRect& visible) {
    return std::max(std::min(y, bottomOf(visible) - height - margin), visible.y());
}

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

std::optional<QRect> frameFor(QSize size, const std::optional<QRect>& anchor, QPoint pointer,
                              const PanelPlacement::ScreenLayout& screens) {
    const PanelPlacement::ScreenFrames* screen = screenFor(anchor, pointer, screens);
    if (!screen) return std::nullopt;
    const QRect& v = screen->visibleFrame;
    const QPointF centre = anchor ? QRectF(*anchor).center() : QPointF(pointer);
    const Edge edge = trayEdge(anchor.value_or(QRect(pointer, QSize(1, 1))), *screen);
    const int w = size.width();
    const int h = size.height();
    int x = 0;
    int y = 0;
    switch (edge) {
    case Edge::top:
    case Edge::bottom:
        x = keptInside(static_cast<int>(std::lround(centre.x() - w / 2.0)), w, v.x(), rightOf(v));
        y = edge == Edge::top ? v.y() + gap : bottomOf(v) - h - gap;
        break;
    case Edge::left:
    case Edge::right:
        x = edge == Edge::left ? v.x() + gap : rightOf(v) - w - gap;
        y = static_cast<int>(std::lround(centre.y() - h / 2.0));
        if (y <= v.y() + margin) y = v.y() + margin;
        break;
    }
    // From a bottom tray the panel already keeps its gap above the bottom.
    if (edge != Edge::bottom) y = std::min(y, bottomOf(v) - h - margin);
    return QRect(x, std::max(y, v.y()), w, h);
}

QRect fitted(const QRect& frame, QSize size, const QRect& visible) {
    if (frame.size() == size) return frame;
    return QRect(frame.x(), keptVertically(frame.y(), size.height(), visible), size.width(), size.height());
}

} // namespace ostrel::StatusPanelPlacement

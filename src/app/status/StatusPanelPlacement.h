#pragma once

#include "panel/PanelPlacement.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace ostrel::StatusPanelPlacement {

// Where the status panel goes, in Qt's global coordinates (origin top left, y downwards). Panels of
// the desktop may hold the tray on any edge of a screen; the panel opens from that edge.

// The edge of the screen the tray icon is on: the side of the visible frame it lies beyond (the strip
// the desktop's panel takes), else the edge of the screen's frame it lies nearest to (top first on a
// tie, then bottom, left, right).
enum class Edge { top, bottom, left, right };
Edge trayEdge(const QRect& anchor, const PanelPlacement::ScreenFrames& screen);

// How far the panel keeps from the edge it opens from, and from the others.
inline constexpr int gap = 4;
inline constexpr int margin = 8;

// The frame of a panel of `size` for the tray icon's rectangle `anchor`, or, without one, for the
// pointer. The screen is the first whose frame meets the anchor, else the first that holds the
// pointer, else the primary one; absent when there is none. On that screen's visible frame v:
// - from a top tray, the panel's top lies `gap` below v's top; from a bottom tray, its bottom `gap`
//   above v's bottom; across, it is centred on the anchor (the pointer) and kept `margin` inside v's
//   sides, the right one winning when it is wider than v;
// - from a side tray, it lies `gap` inside that side of v, and is centred on the anchor vertically;
// - it is kept `margin` above v's bottom (`gap` from a bottom tray) and never reaches above v's top:
//   a panel taller than v starts at v's top and runs past the bottom.
std::optional<QRect> frameFor(QSize size, const std::optional<QRect>& anchor, QPoint pointer,
                              const PanelPlacement::ScreenLayout& screens);

// The frame when the content's size becomes `size`: the top left corner stays, then the panel is
// moved up as far as it takes to keep its bottom `margin` above `visible`'s bottom, but never above
// its top. The same frame when the size is the same.
QRect fitted(const QRect& frame, QSize size, const QRect& visible);

} // namespace ostrel::StatusPanelPlacement

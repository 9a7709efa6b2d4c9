#pragma once

#include "panel/PanelPlacement.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace ostrel::StatusPanelPlacement {

// Where the status panel goes, in Qt's global coordinates (origin top left, y downwards). Panels of
// the desktop may hold the tray on any edge of a screen; the panel opens from that edge, past the
// icon, and never covers it: a second click on the icon must reach the icon.

// The edge of the screen the tray icon is on: the side of the visible frame it lies beyond (the strip
// the desktop's panel takes), else the edge of the screen's frame it lies nearest to (top first on a
// tie, then bottom, left, right).
enum class Edge { top, bottom, left, right };
Edge trayEdge(const QRect& anchor, const PanelPlacement::ScreenFrames& screen);

// How far the panel keeps from the icon (or the edge it opens from), and from the other edges.
inline constexpr int gap = 4;
inline constexpr int margin = 8;

struct Placement {
    // Where the panel opens.
    QRect frame;
    // What it keeps within as its content grows or shrinks: the screen's visible frame without the
    // icon's side, up to `gap` beyond the icon's far edge.
    QRect room;
    Edge edge = Edge::top;
};

// The placement of a panel of `size` for the tray icon's rectangle `anchor`, or, without one, for the
// pointer. The screen is the first whose frame meets the anchor, else the first that holds the
// pointer, else the primary one; absent when there is none. On that screen's visible frame v:
// - from a top tray, the panel's top lies `gap` below the icon's bottom; from a bottom tray, its
//   bottom `gap` above the icon's top; across, it is centred on the anchor and kept `margin` inside
//   v's sides, the right one winning when it is wider than v;
// - from a side tray, it lies `gap` beyond the icon's far side, centred on the anchor vertically
//   and kept `margin` inside v's top and bottom, the top winning;
// - v is the limit: the panel never lies on the desktop's panel that holds the tray, and keeps
//   `margin` from v's far edge where it fits; a panel longer than its room runs past that far edge
//   rather than over the icon.
// Without an anchor the pointer stands for the tray: the panel opens `gap` inside the edge of v
// nearest to it, centred on the pointer.
std::optional<Placement> placementFor(QSize size, const std::optional<QRect>& anchor, QPoint pointer,
                                      const PanelPlacement::ScreenLayout& screens);

// The frame when the content's size becomes `size`: the corner nearest to the icon's side stays
// (the top left one, or the bottom left one from a bottom tray), then the panel is moved back inside
// the room as far as it takes, never onto the icon's side. The same frame when the size is the same.
QRect fitted(const QRect& frame, QSize size, const Placement& placement);

} // namespace ostrel::StatusPanelPlacement

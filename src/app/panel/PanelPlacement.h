#pragma once

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

namespace ostrel::PanelPlacement {

inline constexpr QSize panelSize{800, 500};

// A screen's whole frame and its visible frame (without panels and docks), in Qt's global
// coordinates (origin top left, y downwards).
struct ScreenFrames {
    QRect frame;
    QRect visibleFrame;
};

// The application's screens, and the primary one when there is one.
struct ScreenLayout {
    std::vector<ScreenFrames> screens;
    std::optional<ScreenFrames> primary;
};
ScreenLayout applicationScreens();

// The panel's frame in a visible frame: centred horizontally, with 62 % of the height it leaves free
// below it and 38 % above, each edge rounded to the nearest whole pixel, halves away from zero. A
// visible frame lower than the panel gives a frame that reaches below it; the size never changes.
QRect frameIn(const QRect& visibleFrame);

// The panel's frame on the screen that holds `pointer`: the first of `screens` whose frame contains it,
// else `primary`; absent when there is neither, and the panel then stays where it is.
std::optional<QRect> frameFor(QPoint pointer, const std::vector<ScreenFrames>& screens,
                              const std::optional<ScreenFrames>& primary);

// The same over the application's screens and the pointer's position.
std::optional<QRect> frameAtPointer();

} // namespace ostrel::PanelPlacement

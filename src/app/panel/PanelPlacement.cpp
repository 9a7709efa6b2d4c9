/*
 * Works out where the 800 by 500 panel opens. frameAtPointer() takes a snapshot of the
 * application's screens and the pointer, frameFor() picks the screen, and frameIn() does the
 * arithmetic inside its visible frame. Only applicationScreens() and frameAtPointer() ask Qt for
 * live state, so the other two depend on their arguments alone.
 */
#include "panel/PanelPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace ostrel::PanelPlacement {

QRect frameIn(const QRect& visibleFrame) {
    const double centre = visibleFrame.x() + visibleFrame.width() / 2.0;
    const int x = static_cast<int>(std::round(centre - panelSize.width() / 2.0));
    const int free = visibleFrame.height() - panelSize.height();
    // On a visible frame of 1920 × 1080 at the origin, 580 pixels are free: 359.6 rounds to 360
    // below, which leaves y at 220, and x is 960 - 400 = 560.
    const int below = static_cast<int>(std::round(free * 0.62));
    const int y = visibleFrame.y() + free - below;
    return QRect(QPoint(x, y), panelSize);
}

std::optional<QRect> frameFor(QPoint pointer, const std::vector<ScreenFrames>& screens,
                              const std::optional<ScreenFrames>& primary) {
    for (const ScreenFrames& screen : screens) {
        if (screen.frame.contains(pointer)) return frameIn(screen.visibleFrame);
    }
    if (primary) return frameIn(primary->visibleFrame);
    return std::nullopt;
}

ScreenLayout applicationScreens() {
    const auto framesOf = [](const QScreen& screen) { return ScreenFrames{screen.geometry(), screen.availableGeometry()}; };
    ScreenLayout layout;
    for (const QScreen* screen : QGuiApplication::screens()) layout.screens.push_back(framesOf(*screen));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) layout.primary = framesOf(*screen);
    return layout;
}

std::optional<QRect> frameAtPointer() {
    const ScreenLayout layout = applicationScreens();
    return frameFor(QCursor::pos(), layout.screens, layout.primary);
}

} // namespace ostrel::PanelPlacement

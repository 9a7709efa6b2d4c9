// Where the status panel opens: trays on each edge, two screens, the pointer without a tray
// rectangle, small screens; and how it follows its content's size.
#include "status/StatusPanelPlacement.h"

#include <QDebug>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using PanelPlacement::ScreenFrames;
using PanelPlacement::ScreenLayout;
namespace Placement = StatusPanelPlacement;

const QSize panel{340, 600};

// One 1920 × 1080 screen whose desktop panel takes `top`, `bottom`, `left` or `right` pixels.
ScreenLayout oneScreen(int top, int bottom = 0, int left = 0, int right = 0, QSize size = {1920, 1080}) {
    const QRect frame(QPoint(0, 0), size);
    const ScreenFrames screen{frame, frame.adjusted(left, top, -right, -bottom)};
    return {{screen}, screen};
}

std::string text(const std::optional<QRect>& rect) {
    if (!rect) return "none";
    return std::to_string(rect->x()) + "," + std::to_string(rect->y()) + " " + std::to_string(rect->width()) + "x" +
           std::to_string(rect->height());
}

TEST(StatusPanelPlacementTest, OpensFromTheEdgeTheTrayIsOn) {
    const struct {
        const char* what;
        ScreenLayout screens;
        std::optional<QRect> anchor;
        QPoint pointer;
        QSize size;
        std::optional<QRect> frame;
    } cases[] = {
        {"top tray: centred under the icon, 4 below the visible top", oneScreen(28), QRect(1000, 2, 24, 24), {}, panel,
         QRect(842, 32, 340, 600)},
        {"top tray, icon 10 from the right edge", oneScreen(28), QRect(1900, 2, 20, 24), {}, panel,
         QRect(1920 - 340 - 8, 32, 340, 600)},
        {"top tray, icon near the left edge", oneScreen(28), QRect(0, 2, 24, 24), {}, panel, QRect(8, 32, 340, 600)},
        {"bottom tray: above the icon, 4 above the visible bottom", oneScreen(0, 40), QRect(1000, 1048, 24, 24), {},
         panel, QRect(842, 1040 - 600 - 4, 340, 600)},
        {"left tray: beside it, centred on the icon", oneScreen(0, 0, 48), QRect(8, 500, 32, 32), {}, panel,
         QRect(52, 516 - 300, 340, 600)},
        {"right tray near the top: kept 8 inside the visible top", oneScreen(0, 0, 0, 48), QRect(1880, 10, 32, 32), {},
         panel, QRect(1920 - 48 - 340 - 4, 8, 340, 600)},
        {"right tray near the bottom: kept 8 above the visible bottom", oneScreen(0, 0, 0, 48),
         QRect(1884, 1000, 32, 32), {}, panel, QRect(1920 - 48 - 340 - 4, 1080 - 600 - 8, 340, 600)},
        {"no tray rectangle: under the pointer", oneScreen(28), std::nullopt, QPoint(600, 3), panel,
         QRect(430, 32, 340, 600)},
        {"no tray rectangle, pointer at the bottom", oneScreen(0, 40), std::nullopt, QPoint(600, 1070), panel,
         QRect(430, 436, 340, 600)},
        {"wider than the screen: the right margin wins", oneScreen(28, 0, 0, 0, {300, 800}), QRect(150, 2, 20, 20), {},
         panel, QRect(300 - 340 - 8, 32, 340, 600)},
        {"small screen, top tray: the panel starts at the visible top and runs past the bottom",
         oneScreen(28, 0, 0, 0, {1024, 600}), QRect(500, 2, 24, 24), {}, panel, QRect(342, 28, 340, 600)},
        {"small screen, bottom tray: the same", oneScreen(0, 40, 0, 0, {1024, 600}), QRect(500, 570, 24, 24), {}, panel,
         QRect(342, 0, 340, 600)},
        {"nearly as tall as the screen: the bottom stays 8 above the visible bottom",
         oneScreen(28, 0, 0, 0, {1024, 640}), QRect(500, 2, 24, 24), {}, panel, QRect(342, 32, 340, 600)},
        {"taller by a little: moved up, not above the visible top", oneScreen(28, 0, 0, 0, {1024, 632}),
         QRect(500, 2, 24, 24), {}, panel, QRect(342, 28, 340, 600)},
        {"no screen at all", ScreenLayout{}, QRect(500, 2, 24, 24), {}, panel, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(Placement::frameFor(c.size, c.anchor, c.pointer, c.screens)), text(c.frame)) << c.what;
    }
}

TEST(StatusPanelPlacementTest, ChoosesTheScreenOfTheIconThenOfThePointerThenThePrimary) {
    const ScreenFrames left{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)};
    const ScreenFrames right{QRect(1920, 0, 1280, 1024), QRect(1920, 24, 1280, 1000)};
    const ScreenLayout screens{{left, right}, left};
    // An icon on the second screen: that screen's visible top.
    EXPECT_EQ(text(Placement::frameFor(panel, QRect(2500, 2, 20, 20), QPoint(10, 10), screens)),
              text(QRect(2340, 28, 340, 600)));
    // No icon: the pointer's screen, centred on the pointer.
    EXPECT_EQ(text(Placement::frameFor(panel, std::nullopt, QPoint(2200, 5), screens)), text(QRect(2030, 28, 340, 600)));
    // An icon on no screen: the pointer's screen, centred on the icon all the same (kept inside).
    EXPECT_EQ(text(Placement::frameFor(panel, QRect(5000, 2, 20, 20), QPoint(2200, 5), screens)),
              text(QRect(3200 - 340 - 8, 28, 340, 600)));
    // Neither: the primary screen.
    EXPECT_EQ(text(Placement::frameFor(panel, std::nullopt, QPoint(-500, -500), screens)), text(QRect(8, 34, 340, 600)));
}

TEST(StatusPanelPlacementTest, TheTrayEdgeIsTheStripTheDesktopsPanelTakesElseTheNearestEdge) {
    const QRect frame(0, 0, 1920, 1080);
    using Edge = Placement::Edge;
    const struct {
        QRect visible;
        QRect icon;
        Edge edge;
    } cases[] = {
        {frame.adjusted(0, 28, 0, 0), QRect(1900, 2, 20, 24), Edge::top},  // in the top right corner
        {frame.adjusted(0, 0, 0, -40), QRect(4, 1048, 24, 24), Edge::bottom},
        {frame.adjusted(48, 0, 0, 0), QRect(8, 4, 32, 32), Edge::left},      // in the top left corner
        {frame.adjusted(0, 0, -48, 0), QRect(1880, 1040, 32, 32), Edge::right},
        // A panel that reserves no strip: the nearest edge.
        {frame, QRect(1800, 0, 24, 24), Edge::top},
        {frame, QRect(1800, 1056, 24, 24), Edge::bottom},
        {frame, QRect(0, 900, 24, 24), Edge::left},
        {frame, QRect(1896, 300, 24, 24), Edge::right},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Placement::trayEdge(c.icon, {frame, c.visible}), c.edge) << text(c.icon);
    }
}

TEST(StatusPanelPlacementTest, FollowingTheContentKeepsTheTopLeftCornerAndTheBottomMargin) {
    const QRect visible(0, 28, 1920, 1052);
    const QRect frame(842, 32, 340, 600);
    EXPECT_EQ(Placement::fitted(frame, frame.size(), visible), frame);
    EXPECT_EQ(Placement::fitted(frame, QSize(340, 601), visible), QRect(842, 32, 340, 601)) << "one pixel more";
    EXPECT_EQ(Placement::fitted(frame, QSize(340, 300), visible), QRect(842, 32, 340, 300));
    EXPECT_EQ(Placement::fitted(QRect(842, 200, 340, 600), QSize(340, 1000), visible), QRect(842, 72, 340, 1000))
        << "pushed up to keep 8 below";
    EXPECT_EQ(Placement::fitted(frame, QSize(340, 1500), visible), QRect(842, 28, 340, 1500)) << "never above the top";
}

} // namespace
} // namespace ostrel

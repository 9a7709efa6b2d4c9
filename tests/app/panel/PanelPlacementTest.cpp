#include "panel/PanelPlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ostrel {
namespace {

using PanelPlacement::ScreenFrames;

TEST(PanelPlacementTest, ThePanelSitsCentredWithMostOfTheFreeHeightBelowIt) {
    struct Case {
        QRect visible;
        QRect expected;
    };
    const std::vector<Case> cases{
        // 375 free: 233 below (232.5 rounds up), 142 above.
        {QRect(0, 0, 1440, 875), QRect(320, 142, 800, 500)},
        // A panel bar of 25 at the top moves everything down with it.
        {QRect(0, 25, 1440, 875), QRect(320, 167, 800, 500)},
        // An odd width puts the centre on a half pixel, rounded away from zero.
        {QRect(0, 0, 1441, 900), QRect(321, 152, 800, 500)},
        // A second screen left of the first, at negative coordinates.
        {QRect(-1921, 0, 1920, 1080), QRect(-1361, 220, 800, 500)},
        // Too low for the panel: the panel keeps its size and reaches below the visible frame.
        {QRect(0, 0, 1024, 400), QRect(112, -38, 800, 500)},
    };
    for (const Case& c : cases) EXPECT_EQ(PanelPlacement::frameIn(c.visible), c.expected) << c.visible.y();
}

TEST(PanelPlacementTest, TheScreenUnderThePointerWinsThenThePrimaryScreen) {
    const ScreenFrames left{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)};
    const ScreenFrames right{QRect(1920, 0, 2560, 1440), QRect(1920, 0, 2560, 1400)};
    const std::vector<ScreenFrames> screens{left, right};
    EXPECT_EQ(PanelPlacement::frameFor(QPoint(2000, 700), screens, left), PanelPlacement::frameIn(right.visibleFrame));
    EXPECT_EQ(PanelPlacement::frameFor(QPoint(10, 10), screens, right), PanelPlacement::frameIn(left.visibleFrame));
    // The first screen that holds the point, in the screens' order.
    EXPECT_EQ(PanelPlacement::frameFor(QPoint(10, 10), {right, left, left}, std::nullopt), PanelPlacement::frameIn(left.visibleFrame));
    // Off every screen: the primary one.
    EXPECT_EQ(PanelPlacement::frameFor(QPoint(-5, -5), screens, right), PanelPlacement::frameIn(right.visibleFrame));
    // No screen at all: the panel stays where it is.
    EXPECT_EQ(PanelPlacement::frameFor(QPoint(-5, -5), {}, std::nullopt), std::nullopt);
}

} // namespace
} // namespace ostrel

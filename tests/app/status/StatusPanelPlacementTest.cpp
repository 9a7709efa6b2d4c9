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

// Half its size, 170 by 300, is what the expected frames subtract from the centre of an icon or
// pointer: an icon at x 1000 and 24 wide has its centre at 1012, so the panel starts at 842.
const QSize panel{340, 600};

// One 1920 × 1080 screen whose desktop panel takes `top`, `bottom`, `left` or `right` pixels.
ScreenLayout oneScreen(int top, int bottom = 0, int left = 0, int right = 0, QSize size = {1920, 1080}) {
    const QRect frame(QPoint(0, 0), size);
    // The strips are cut off the full frame, so oneScreen(28) has a visible area from y 28 to 1080
    // while the frame still starts at 0.
    const ScreenFrames screen{frame, frame.adjusted(left, top, -right, -bottom)};
    // The single screen is also the primary one.
    return {{screen}, screen};
}

// Gives an absent rectangle a text of its own, so that expected and actual placements compare as
// strings and a failure prints both readably.
std::string text(const std::optional<QRect>& rect) {
    if (!rect) return "none";
    return std::to_string(rect->x()) + "," + std::to_string(rect->y()) + " " + std::to_string(rect->width()) + "x" +
           std::to_string(rect->height());
}

// For a top tray the gap is measured from the icon and then held off the strip. With a strip of
// 28, an icon ending at 26 puts the panel at 26 + 4 = 30, but one ending at 22 gives 26, still on
// the strip, so 28 is used. Along the edge the panel is centred and then moved to keep 8 inside:
// an icon at 1900 asks for x 1740 and gets 1920 - 340 - 8 = 1572.
TEST(StatusPanelPlacementTest, OpensFromTheEdgeTheTrayIsOnPastTheIcon) {
    // Two cases sit at a limit: 30 + 600 + 8 = 638 is the least screen height that holds the panel
    // below that top tray, and on a screen 300 wide both side margins cannot hold, so x becomes
    // 300 - 8 - 340 = -48.
    const struct {
        const char* what;
        ScreenLayout screens;
        // Without a value the tray gives no rectangle, and the pointer decides instead.
        std::optional<QRect> anchor;
        QPoint pointer;
        QSize size;
        // Without a value no placement at all is expected, as for the layout with no screens.
        std::optional<QRect> frame;
    } cases[] = {
        {"top tray: centred under the icon, 4 below it", oneScreen(28), QRect(1000, 2, 24, 24), {}, panel,
         QRect(842, 30, 340, 600)},
        {"top tray whose strip ends below the icon: not on the strip", oneScreen(28), QRect(1000, 2, 20, 20), {},
         panel, QRect(840, 28, 340, 600)},
        {"top tray, icon 10 from the right edge", oneScreen(28), QRect(1900, 2, 20, 24), {}, panel,
         QRect(1920 - 340 - 8, 30, 340, 600)},
        {"top tray, icon near the left edge", oneScreen(28), QRect(0, 2, 24, 24), {}, panel, QRect(8, 30, 340, 600)},
        {"top tray that reserves no strip: below the icon all the same", oneScreen(0), QRect(1897, 1, 22, 22), {},
         panel, QRect(1920 - 340 - 8, 27, 340, 600)},
        {"bottom tray: above the icon, 4 above its strip", oneScreen(0, 40), QRect(1000, 1048, 24, 24), {}, panel,
         QRect(842, 1040 - 600, 340, 600)},
        {"bottom tray that reserves no strip: 4 above the icon", oneScreen(0), QRect(1000, 1056, 24, 24), {}, panel,
         QRect(842, 1052 - 600, 340, 600)},
        {"left tray: beside it, centred on the icon", oneScreen(0, 0, 48), QRect(8, 500, 32, 32), {}, panel,
         QRect(48, 516 - 300, 340, 600)},
        {"left tray that reserves no strip: 4 right of the icon", oneScreen(0), QRect(0, 500, 24, 24), {}, panel,
         QRect(28, 512 - 300, 340, 600)},
        {"right tray near the top: kept 8 inside the visible top", oneScreen(0, 0, 0, 48), QRect(1880, 10, 32, 32), {},
         panel, QRect(1920 - 48 - 340, 8, 340, 600)},
        {"right tray near the bottom: kept 8 above the visible bottom", oneScreen(0, 0, 0, 48),
         QRect(1884, 1000, 32, 32), {}, panel, QRect(1920 - 48 - 340, 1080 - 600 - 8, 340, 600)},
        {"no tray rectangle: under the pointer, 4 inside the visible top", oneScreen(28), std::nullopt, QPoint(600, 3),
         panel, QRect(430, 32, 340, 600)},
        {"no tray rectangle, pointer at the bottom", oneScreen(0, 40), std::nullopt, QPoint(600, 1070), panel,
         QRect(430, 436, 340, 600)},
        {"wider than the screen: the right margin wins", oneScreen(28, 0, 0, 0, {300, 800}), QRect(150, 2, 20, 20), {},
         panel, QRect(300 - 340 - 8, 28, 340, 600)},
        {"taller than the room below a top tray: runs past the bottom, not up over the icon",
         oneScreen(28, 0, 0, 0, {1024, 600}), QRect(500, 2, 24, 24), {}, panel, QRect(342, 30, 340, 600)},
        {"just fits below a top tray", oneScreen(28, 0, 0, 0, {1024, 638}), QRect(500, 2, 24, 24), {}, panel,
         QRect(342, 30, 340, 600)},
        {"taller than the room above a bottom tray: runs past the top, not down over the icon",
         oneScreen(0, 40, 0, 0, {1024, 600}), QRect(500, 570, 24, 24), {}, panel, QRect(342, 560 - 600, 340, 600)},
        {"no screen at all", ScreenLayout{}, QRect(500, 2, 24, 24), {}, panel, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto placement = Placement::placementFor(c.size, c.anchor, c.pointer, c.screens);
        EXPECT_EQ(text(placement ? std::optional(placement->frame) : std::nullopt), text(c.frame)) << c.what;
        if (!placement || !c.anchor) continue;
        EXPECT_FALSE(placement->frame.intersects(*c.anchor)) << c.what << ": covers the icon";
        // The room goes to fitted along with the placement, so it too must leave out the icon, not
        // just the first frame.
        EXPECT_FALSE(placement->room.intersects(*c.anchor)) << c.what << ": the room holds the icon";
    }
}

TEST(StatusPanelPlacementTest, ChoosesTheScreenOfTheIconThenOfThePointerThenThePrimary) {
    // The visible tops differ, 30 here and 24 on the right screen, so the y of a result shows
    // which screen was chosen: the pointer gives 24 + 4 = 28 on the right one and 30 + 4 = 34 on
    // the primary.
    const ScreenFrames left{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)};
    const ScreenFrames right{QRect(1920, 0, 1280, 1024), QRect(1920, 24, 1280, 1000)};
    const ScreenLayout screens{{left, right}, left};
    // An icon on the second screen: that screen's visible top.
    const auto frame = [&](const std::optional<QRect>& anchor, QPoint pointer) {
        const auto placement = Placement::placementFor(panel, anchor, pointer, screens);
        return text(placement ? std::optional(placement->frame) : std::nullopt);
    };
    // The icon's centre 2510 less 170 gives x 2340, and its bottom 22 plus 4 gives y 26, just past
    // the visible top at 24.
    EXPECT_EQ(frame(QRect(2500, 2, 20, 20), QPoint(10, 10)), text(QRect(2340, 26, 340, 600)));
    // No icon: the pointer's screen, centred on the pointer.
    EXPECT_EQ(frame(std::nullopt, QPoint(2200, 5)), text(QRect(2030, 28, 340, 600)));
    // An icon on no screen: the pointer's screen, centred on the icon all the same (kept inside).
    EXPECT_EQ(frame(QRect(5000, 2, 20, 20), QPoint(2200, 5)), text(QRect(3200 - 340 - 8, 26, 340, 600)));
    // Neither: the primary screen.
    EXPECT_EQ(frame(std::nullopt, QPoint(-500, -500)), text(QRect(8, 34, 340, 600)));
}

// A strip outweighs distance: the icon at x 1900, 20 wide, touches the right edge and is 2 from
// the top, yet the strip of 28 along the top makes the edge top. Distance decides in the cases
// whose visible area equals the frame.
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

TEST(StatusPanelPlacementTest, FollowingTheContentKeepsTheCornerByTheIconAndStaysOffIt) {
    // Below a top tray: the top left corner stays, the bottom keeps 8 above the visible bottom.
    const auto top = Placement::placementFor(panel, QRect(1000, 2, 24, 24), {}, oneScreen(28));
    // The placement is dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(top);
    const QRect frame = top->frame;
    EXPECT_EQ(Placement::fitted(frame, frame.size(), *top), frame);
    EXPECT_EQ(Placement::fitted(frame, QSize(340, 601), *top), QRect(842, 30, 340, 601)) << "one pixel more";
    EXPECT_EQ(Placement::fitted(frame, QSize(340, 300), *top), QRect(842, 30, 340, 300));
    // From y 200 a height of 1000 would end at 1200. The limit is 1080 - 8 = 1072, so the frame
    // moves up to 1072 - 1000 = 72.
    EXPECT_EQ(Placement::fitted(QRect(842, 200, 340, 600), QSize(340, 1000), *top), QRect(842, 72, 340, 1000))
        << "pushed up to keep 8 below";
    // Keeping 8 free at the bottom would need y 1072 - 1500 = -428, across the icon, so the top
    // stops at 30 and the bottom runs off the screen.
    EXPECT_EQ(Placement::fitted(frame, QSize(340, 1500), *top), QRect(842, 30, 340, 1500)) << "never up onto the icon";

    // Above a bottom tray that reserves no strip: the bottom edge stays 4 above the icon.
    const auto bottom = Placement::placementFor(panel, QRect(1000, 1056, 24, 24), {}, oneScreen(0));
    ASSERT_TRUE(bottom);
    // The bottom edge is fixed at 1056 - 4 = 1052, so y is 1052 - 700 = 352, and 1052 - 300 = 752
    // for the shorter panel.
    EXPECT_EQ(Placement::fitted(bottom->frame, QSize(340, 700), *bottom), QRect(842, 352, 340, 700));
    EXPECT_EQ(Placement::fitted(bottom->frame, QSize(340, 300), *bottom), QRect(842, 752, 340, 300));

    // Beside a right tray: the right edge stays 4 left of the icon.
    const auto right = Placement::placementFor(panel, QRect(1896, 500, 24, 24), {}, oneScreen(0));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->frame, QRect(1552, 212, 340, 600));
    // The right edge is fixed at 1896 - 4 = 1892, so 20 more pixels of width move x from 1552 to
    // 1532.
    EXPECT_EQ(Placement::fitted(right->frame, QSize(360, 600), *right), QRect(1532, 212, 360, 600));
}

} // namespace
} // namespace ostrel

// A panel's loss of activation counts once the X server has moved the keyboard focus: Qt may report a
// loss that did not happen, when another window of the program closed just before.
#include "panel/ActivationLoss.h"

#include "PasteTargetProcess.h"
#include "X11Focus.h"
#include "x11/X11FrontWindow.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

TEST(ActivationLossTest, AReportedLossCountsOnceTheServerHasMovedTheFocusAway) {
    QWidget panel;
    panel.setWindowTitle(QStringLiteral("a panel"));
    panel.resize(300, 200);
    panel.show();
    const auto window = static_cast<xcb_window_t>(panel.winId());
    ASSERT_TRUE(waitUntil([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }));
    // As a pager asks: the window manager's rules for new windows do not come into it.
    X11FrontWindow front;
    front.activate(window);
    ASSERT_TRUE(waitUntilFocused(window));
    int lost = 0;
    ActivationLoss loss(panel, [&] { ++lost; });

    loss.reported(); // as Qt reports it by mistake
    EXPECT_EQ(lost, 0) << "the panel still holds the keyboard";
    EXPECT_TRUE(loss.isWaiting());
    EXPECT_EQ(inputFocusWindow(), window);

    PasteTargetProcess other; // another program takes the focus
    ASSERT_TRUE(other.ready());
    EXPECT_TRUE(waitUntil([&] { return lost == 1; }));
    EXPECT_FALSE(loss.isWaiting());

    // A panel that hides while its report waits is not lost: it closed.
    front.activate(window);
    ASSERT_TRUE(waitUntilFocused(window));
    loss.reported();
    ASSERT_TRUE(loss.isWaiting());
    panel.hide();
    EXPECT_TRUE(waitUntil([&] { return !loss.isWaiting(); }));
    EXPECT_EQ(lost, 1);
}

} // namespace
} // namespace ostrel::test

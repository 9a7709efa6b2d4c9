// The status panel's window and its close rules, offscreen, over a fake desktop and a manual clock:
// presses outside, losing activation, Escape, holding open, the wait for a drag that may reach the
// panel, and where each close leaves the activation.
#include "status/MemoryPanelController.h"

#include "FakeFrontWindow.h"
#include "FakePanelDesktop.h"
#include "ManualScheduler.h"
#include "panel/PanelFocus.h"
#include "status/StatusPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Button = PanelDesktop::Button;

// Drives the controller through its panel, its public fields and a fake desktop, so presses, the
// pointer, the button state and drag counts are plain values a test sets. Time passes when a test
// advances the manual scheduler, which makes the waits after a press exact to the millisecond. A
// test shows the panel, feeds it presses, key events or window events, then reads whether it is
// shown, whether a close is pending and how many times closed was signalled. The later tests also
// follow which window gets the activation back and how the panel follows its content's size.
const PanelPlacement::ScreenFrames screen{QRect(0, 0, 1920, 1080), QRect(0, 28, 1920, 1052)};
const QRect trayIcon(1000, 2, 24, 24);

class MemoryPanelControllerTest : public ::testing::Test {
protected:
    MemoryPanelControllerTest() {
        content->setFixedSize(340, 400);
        QObject::connect(&controller, &MemoryPanelController::closed, [this] { ++closes; });
        // The controller gets a running count, not a yes or no: a test bumps reached to play a
        // drag coming over the panel, and what matters is whether the count changed during a wait.
        controller.dragsReached = [this] { return reached; };
    }

    // A failed ASSERT leaves this helper alone, and the calling test runs on. The pointer is set
    // after the panel shows, so a test that wants a press on the panel or the icon must move it
    // after this call.
    void showPanel() {
        controller.show(trayIcon);
        ASSERT_TRUE(controller.isShown());
        desktop.pointerAt = QPoint(300, 700); // outside the panel
    }

    // Sent straight to the panel, so it arrives before this returns, with no window system or real
    // change of activation involved.
    void deactivate() {
        QEvent event(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&controller.panel(), &event);
    }

    // The order of these members matters: the controller is built from the desktop, the scheduler,
    // the focus and the content, so they must be declared, and thus constructed, before it. The
    // lambda reads screens when it is called, which lets a test swap the layout afterwards.
    FakePanelDesktop desktop;
    ManualScheduler scheduler;
    PanelPlacement::ScreenLayout screens{{screen}, screen};
    // No window is active unless a test says so.
    FakeFrontWindow frontWindow;
    PanelFocus focus{frontWindow};
    QWidget* content = new QWidget;
    MemoryPanelController controller{content, desktop, scheduler, [this] { return screens; }, &focus};
    int closes = 0;
    int reached = 0;
};

TEST_F(MemoryPanelControllerTest, ShowsUnderTheIconSizedToItsContentAndWatchesOnce) {
    showPanel();
    // Centred under the icon: its middle is 1000 + 12 = 1012, less half the width, 170, gives 842.
    // The top is 2 + 24 + 4 = 30.
    EXPECT_EQ(controller.panel().geometry(), QRect(842, 30, 340, 400)) << "4 below the icon";
    EXPECT_TRUE(controller.panel().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(controller.panel().windowFlags().testFlag(Qt::Tool)) << "out of the task bar";
    EXPECT_EQ(desktop.watches(), 1);
    // Shown again without closing: the panel moves under the new icon, 1512 - 170 = 1342, and the
    // watch already running is kept.
    controller.show(QRect(1500, 2, 24, 24));
    EXPECT_EQ(controller.panel().geometry().x(), 1342) << "moved";
    EXPECT_EQ(desktop.watchesBegun, 1) << "one watch for a panel shown twice";

    controller.close();
    EXPECT_FALSE(controller.isShown());
    EXPECT_EQ(desktop.watches(), 0);
    EXPECT_FALSE(controller.isWatching());
    EXPECT_EQ(closes, 1);
    controller.close();
    EXPECT_EQ(closes, 1) << "closing a hidden panel calls nothing";
    showPanel();
    EXPECT_EQ(desktop.watchesBegun, 2);
}

TEST_F(MemoryPanelControllerTest, WithoutAScreenNothingShows) {
    screens = {};
    controller.show(trayIcon);
    EXPECT_FALSE(controller.isShown());
    EXPECT_EQ(desktop.watchesBegun, 0);
}

TEST_F(MemoryPanelControllerTest, PressesOutsideClose) {
    showPanel();
    desktop.pointerAt = controller.panel().geometry().center();
    desktop.press(Button::left);
    desktop.press(Button::right);
    // A second is many times the 30 ms look and the 250 ms allowance, so a wait wrongly started by
    // these presses would have closed the panel by now.
    scheduler.advance(1s);
    EXPECT_TRUE(controller.isShown()) << "a press over the panel is the panel's";
    desktop.pointerAt = trayIcon.center();
    desktop.press(Button::left);
    desktop.press(Button::right);
    scheduler.advance(1s);
    EXPECT_TRUE(controller.isShown()) << "a press on the icon is left to the icon's own click";

    desktop.pointerAt = QPoint(300, 700);
    desktop.press(Button::left); // the button is up again by now
    EXPECT_FALSE(controller.isShown()) << "at once";
    EXPECT_EQ(closes, 1);

    // showPanel puts the pointer back outside, so the presses below count as presses elsewhere.
    showPanel();
    controller.holdOpen = 1;
    desktop.press(Button::left);
    deactivate();
    EXPECT_TRUE(controller.isShown()) << "held open";
    desktop.press(Button::right);
    EXPECT_FALSE(controller.isShown()) << "a right press closes even a panel held open";
}

TEST_F(MemoryPanelControllerTest, LosingActivationWithoutAPressClosesAtOnce) {
    showPanel();
    deactivate();
    EXPECT_FALSE(controller.isShown());
    EXPECT_FALSE(controller.isClosePending());
    // The single look finds the button up, so there is no release to wait for.
    EXPECT_EQ(desktop.buttonLooks, 1) << "no wait was started";
}

TEST_F(MemoryPanelControllerTest, AHeldPressClosesOnceReleasedWithinOneLook) {
    showPanel();
    desktop.leftDown = true;
    desktop.press(Button::left);
    EXPECT_TRUE(controller.isClosePending());
    deactivate(); // the press took the activation too
    // Neither the loss of activation nor a second press may start another wait beside the first.
    // Two waits would look about 200 times in 3 s, well over the upper bound of 103.
    desktop.press(Button::left);
    scheduler.advance(3s);
    EXPECT_TRUE(controller.isShown()) << "held";
    const int looks = desktop.buttonLooks;
    EXPECT_GE(looks, 3000 / 30) << "looked every 30 ms";
    EXPECT_LE(looks, 3000 / 30 + 3);

    desktop.leftDown = false;
    scheduler.advance(29ms);
    scheduler.advance(1ms);
    EXPECT_FALSE(controller.isShown()) << "within 30 ms of the release";
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(controller.isClosePending());
}

TEST_F(MemoryPanelControllerTest, ADragThatReachesThePanelKeepsItOpen) {
    showPanel();
    desktop.leftDown = true;
    desktop.press(Button::left);
    scheduler.advance(200ms);
    desktop.drags += 1;  // a file manager began a drag
    scheduler.advance(200ms);
    reached += 1;        // it came over the panel and was dropped
    desktop.leftDown = false;
    scheduler.advance(30ms);
    // The release has been seen, but a drag began since the press, so the verdict is put off for
    // the drop to be counted. Without a drag the panel would have closed here.
    EXPECT_TRUE(controller.isClosePending());
    scheduler.advance(250ms);
    EXPECT_TRUE(controller.isShown());
    EXPECT_FALSE(controller.isClosePending());
    EXPECT_EQ(closes, 0);
    // The next press outside closes as usual.
    desktop.press(Button::left);
    EXPECT_FALSE(controller.isShown());
}

// Qt reports the loss of activation a moment after the press that caused it, when the focus has not
// come back: that may be after the drag was dropped on the panel, and the panel stays all the same.
TEST_F(MemoryPanelControllerTest, ALossOfActivationReportedAfterTheDragReachedThePanelKeepsItOpen) {
    showPanel();
    // The real activation has to be over first, or it could still arrive between the steps below
    // and mix with the events sent by hand.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&controller.panel()));
    desktop.leftDown = true;
    desktop.press(Button::left);
    desktop.drags += 1;
    reached += 1;
    desktop.leftDown = false;
    // Covers the longest wait: up to 30 ms until the release is seen, then 250 ms for the drop.
    scheduler.advance(300ms);
    ASSERT_TRUE(controller.isShown());
    deactivate();
    EXPECT_TRUE(controller.isShown()) << "the press that began the drag was judged already";
    deactivate();
    EXPECT_FALSE(controller.isShown()) << "only that one loss";

    // Without a drag, or once the panel was active again, a loss of activation closes as ever.
    showPanel();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&controller.panel()));
    desktop.leftDown = true;
    desktop.press(Button::left);
    reached += 1;
    desktop.leftDown = false;
    scheduler.advance(300ms);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&controller.panel(), &activate);
    deactivate();
    EXPECT_FALSE(controller.isShown());
}

TEST_F(MemoryPanelControllerTest, ADragDroppedElsewhereClosesTheMomentItsAllowanceEnds) {
    showPanel();
    desktop.leftDown = true;
    desktop.press(Button::left);
    scheduler.advance(100ms);
    desktop.drags += 1;
    desktop.leftDown = false;
    scheduler.advance(249ms);
    EXPECT_TRUE(controller.isShown()) << "the drop is given 250 ms to be counted";
    // 249 + 31 = 280 ms, which is one full look of 30 ms plus the allowance of 250 ms, so the
    // panel must be closed wherever the release fell between two looks.
    scheduler.advance(31ms);
    EXPECT_FALSE(controller.isShown()) << "250 ms after the release was seen";
    EXPECT_EQ(closes, 1);
}

TEST_F(MemoryPanelControllerTest, ClosingEndsAWaitAndNothingOfItRunsLater) {
    showPanel();
    desktop.leftDown = true;
    desktop.press(Button::left);
    controller.close();
    EXPECT_FALSE(controller.isClosePending());
    showPanel();
    // Had the first wait survived the close, its next look would find the button up and close the
    // panel just shown.
    desktop.leftDown = false;
    scheduler.advance(1s);
    EXPECT_TRUE(controller.isShown()) << "the old wait does not close the new panel";
    EXPECT_EQ(closes, 1);

    desktop.leftDown = true;
    desktop.press(Button::left);
    // Hidden behind the controller's back, so close() meets a panel no longer shown: it must still
    // drop the wait, yet not signal closed a second time.
    controller.panel().hide();
    controller.close();
    EXPECT_FALSE(controller.isClosePending()) << "a hidden panel's wait ends too";
    EXPECT_EQ(closes, 1);
}

TEST_F(MemoryPanelControllerTest, EscapeClosesUnlessHeldOpenAndGoesNoFurther) {
    // A window apart from the panel: the keys are sent to it, which shows that the controller sees
    // Escape wherever in the program it is typed.
    QLineEdit other;
    other.show();
    showPanel();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&other, &letter);
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(other.text(), "a") << "other keys pass on";

    controller.holdOpen = 1;
    escape.setAccepted(false);
    QApplication::sendEvent(&other, &escape);
    EXPECT_TRUE(controller.isShown()) << "held open: Escape is the dialog's";

    controller.holdOpen = 0;
    const bool handled = QApplication::sendEvent(&other, &escape);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(controller.isShown());
    EXPECT_EQ(closes, 1);
    // Once closed, Escape is nobody's business here.
    QApplication::sendEvent(&other, &letter);
    EXPECT_EQ(other.text(), "aa");
}

// The window in front before the panel opened has the activation again after Escape or the icon's
// click; a press elsewhere or another window's activation leaves it where it went, and the history row
// hands the window over to the history panel.
TEST_F(MemoryPanelControllerTest, ClosingGivesTheActivationBackOnlyOnEscapeAndTheOwnersClose) {
    using Then = MemoryPanelController::Then;
    constexpr FrontWindow::Window editor = 0x2a00007;
    constexpr FrontWindow::Window statusPanel = 0x1e00020;
    frontWindow.own = {statusPanel};
    struct Case {
        const char* how;
        std::function<void()> close;
        bool givenBack;
    };
    // The cases share one controller and one focus, and the history row must stay last: the check
    // after the loop relies on the window it leaves remembered.
    const Case cases[] = {
        {"Escape",
         [&] {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&controller.panel(), &escape);
         },
         true},
        {"the icon clicked again", [&] { controller.close(); }, true},
        {"a left press elsewhere", [&] { desktop.press(Button::left); }, false},
        {"a right press elsewhere", [&] { desktop.press(Button::right); }, false},
        {"another window activated", [&] { deactivate(); }, false},
        {"the settings row", [&] { controller.close(Then::leaveFocus); }, false},
        {"the history row", [&] { controller.close(Then::openHistory); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The editor has to be in front before the panel shows, as that is when the window to go
        // back to is noted. The panel's own window becomes the active one afterwards, as on a real
        // desktop.
        frontWindow.activeWindow = editor;
        frontWindow.activations.clear();
        showPanel();
        frontWindow.activeWindow = statusPanel;
        c.close();
        EXPECT_FALSE(controller.isShown());
        EXPECT_EQ(frontWindow.activations, c.givenBack ? std::vector<FrontWindow::Window>{editor}
                                                       : std::vector<FrontWindow::Window>{});
    }
    frontWindow.activeWindow = 0x3100004; // activated by the window manager meanwhile
    EXPECT_EQ(focus.opening(), editor) << "the history panel opening next takes over the window in front";
}

TEST_F(MemoryPanelControllerTest, FollowsItsContentsSizeKeepingTheTopLeftCorner) {
    showPanel();
    const QRect before = controller.panel().geometry();
    content->setFixedSize(340, 520);
    // Changing the fixed size posts a layout request; it is delivered here by hand because no
    // event loop runs, and runDue then runs what the controller scheduled in answer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    scheduler.runDue();
    EXPECT_EQ(controller.panel().geometry(), QRect(before.topLeft(), QSize(340, 520)));
    // Taller than the screen: from 30 down it ends at 1230, past the 1080 available, and still the
    // top stays put instead of sliding up.
    content->setFixedSize(340, 1200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    scheduler.runDue();
    EXPECT_EQ(controller.panel().geometry(), QRect(842, 30, 340, 1200)) << "never up onto the icon";
}

} // namespace
} // namespace ostrel

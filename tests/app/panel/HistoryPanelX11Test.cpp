// The history panel on a real X server with a window manager: activation, keys typed through XTEST
// with their X11 keycodes, and closing when another window becomes active.
#include "FakeInput.h"
#include "WindowStates.h"
#include "PanelWorld.h"
#include "PasteTargetProcess.h"
#include "X11Focus.h"

#include "panel/FilterMenu.h"
#include "panel/FooterBar.h"
#include "panel/HistoryView.h"
#include "panel/PanelPlacement.h"
#include "panel/SearchBar.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace ostrel::test {
namespace {

class HistoryPanelX11Test : public ::testing::Test, public PanelWorld {
protected:
    void TearDown() override { controller.close(); }

    // Runs Qt's events and the model's work until `done` holds, for at most five seconds.
    bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 5000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            settle();
        }
        return true;
    }

    // Opens the panel and waits until it holds the keyboard focus, and Qt knows it is active.
    void openOnScreen() {
        controller.open();
        ASSERT_TRUE(waitUntilFocused(static_cast<xcb_window_t>(controller.panel().winId())))
            << "the panel never became active: " << describeFocus();
        ASSERT_TRUE(waitFor([this] { return controller.panel().isActiveWindow(); })) << "Qt never told";
        settleWithPreview();
    }

    FakeInput input;
};

TEST_F(HistoryPanelX11Test, OpensActiveWhereThePointerIsAndTakesKeysByTheirPlace) {
    addTexts(5);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QCursor::setPos(screen->geometry().center());
    openOnScreen();
    EXPECT_TRUE(waitFor([&] { return controller.panel().geometry() == PanelPlacement::frameIn(screen->availableGeometry()); }))
        << "placed at " << controller.panel().geometry().x() << "," << controller.panel().geometry().y() << " really "
        << controller.panel().mapToGlobal(QPoint(0, 0)).x() << "," << controller.panel().mapToGlobal(QPoint(0, 0)).y();
    EXPECT_TRUE(controller.view().searchBar()->field()->hasFocus());
    EXPECT_TRUE(hasWindowState(input.connection(), static_cast<xcb_window_t>(controller.panel().winId()),
                               "_NET_WM_STATE_SKIP_TASKBAR"))
        << "the panel would show in the taskbar";
    // The test server has no compositor: the panel is cut to its rounded shape.
    EXPECT_FALSE(controller.panel().mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(controller.panel().mask().contains(QPoint(22, 1)));
    EXPECT_TRUE(controller.panel().mask().contains(QPoint(400, 250)));

    input.tap(XK_Down);
    input.tap(XK_Down);
    EXPECT_TRUE(waitFor([this] { return model.selectedItem() && model.selectedItem()->title == "entry 3"; }));

    // Letters reach the search field; Escape clears them, then closes.
    input.tap(XK_n);
    EXPECT_TRUE(waitFor([this] { return model.query() == "n"; }));
    input.tap(XK_Escape);
    EXPECT_TRUE(waitFor([this] { return model.query().empty(); }));
    // The whole list is back once the search pause has passed.
    clock.advance(HistoryModel::searchDelay);
    settle();
    EXPECT_EQ(model.items().size(), 5u);

    // Ctrl is ⌘: Ctrl+2 pastes the second entry.
    input.press(XK_Control_L);
    input.tap(XK_2);
    input.release(XK_Control_L);
    EXPECT_TRUE(waitFor([this] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, (std::vector<Choice>{{"entry 2", PasteMode::paste}}));

    input.tap(XK_Escape);
    EXPECT_TRUE(waitFor([this] { return !controller.isOpen(); }));
}

TEST_F(HistoryPanelX11Test, ReturnTypedAtOnceAfterTheSearchTextChoosesWhatTheSearchFinds) {
    addTexts(5);
    openOnScreen();
    ASSERT_EQ(model.selectedItem()->title, "entry 1");

    // The key sent at once after the text, as a tool that types does.
    input.tap(XK_3);
    input.tap(XK_Return);
    ASSERT_TRUE(waitFor([this] { return model.isChoiceWaiting() || !chosen.empty(); })) << "Return never arrived";
    EXPECT_EQ(model.query(), "3");
    clock.advance(HistoryModel::searchDelay);
    settle();
    EXPECT_EQ(chosen, (std::vector<Choice>{{"entry 3", PasteMode::paste}}));
}

TEST_F(HistoryPanelX11Test, ClosesWhenAnotherWindowBecomesActive) {
    addTexts(2);
    openOnScreen();
    QWidget other;
    other.setWindowTitle(QStringLiteral("another window"));
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(waitFor([this] { return !controller.isOpen(); }));
    EXPECT_FALSE(controller.hasKeyMonitor());
    EXPECT_FALSE(model.hasLoaded()) << "the model heard panelDidClose";

    // It opens again, active again.
    openOnScreen();
    EXPECT_TRUE(controller.isOpen());
}

TEST_F(HistoryPanelX11Test, TheFilterMenuOpensOverThePanelWithoutClosingIt) {
    addText("words", 1);
    openOnScreen();
    FilterMenu& menu = *controller.view().searchBar()->filterMenu();
    bool openWhileShown = false;
    QTimer::singleShot(300, &menu, [&] {
        openWhileShown = controller.isOpen() && menu.menu()->isVisible();
        menu.action(ClipFilter::images)->trigger();
        menu.menu()->close();
    });
    menu.showMenu();
    EXPECT_TRUE(openWhileShown);
    EXPECT_TRUE(waitFor([this] { return model.filter() == ClipFilter::images; }));
    EXPECT_TRUE(controller.isOpen());
    EXPECT_EQ(menu.text(), "Images");
}

TEST_F(HistoryPanelX11Test, AClickOnTheBackgroundKeepsThePanelOpenAndADragMovesIt) {
    addTexts(2);
    openOnScreen();
    // A point of the footer that none of its children covers: the press goes to the panel itself.
    QWidget* footer = controller.view().footer();
    QPoint spot(footer->width() / 2, footer->height() / 2);
    while (spot.x() < footer->width() && footer->childAt(spot) != nullptr) spot.rx() += 4;
    ASSERT_LT(spot.x(), footer->width()) << "the footer has no free background";
    const QPoint at = footer->mapToGlobal(spot);
    input.moveTo(static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()));
    // Typing while the button is down, and after it is up, reaches the search field only while the
    // panel is still the active window: a press that began a window move would have taken it away.
    input.pressButton(1);
    input.tap(XK_k);
    EXPECT_TRUE(waitFor([this] { return model.query() == "k"; }));
    input.releaseButton(1);
    input.tap(XK_l);
    EXPECT_TRUE(waitFor([this] { return model.query() == "kl"; }));
    EXPECT_TRUE(controller.isOpen());

    // Dragging the background moves it.
    const QPoint before = controller.panel().pos();
    input.pressButton(1);
    input.moveTo(static_cast<std::int16_t>(at.x() + 20), static_cast<std::int16_t>(at.y() + 10));
    input.moveTo(static_cast<std::int16_t>(at.x() + 90), static_cast<std::int16_t>(at.y() + 50));
    input.releaseButton(1);
    EXPECT_TRUE(waitFor([&] { return controller.panel().pos() == before + QPoint(90, 50); }))
        << "at " << controller.panel().pos().x() << "," << controller.panel().pos().y();
    // Still open and active after the move: typing goes on into the search field.
    input.tap(XK_m);
    EXPECT_TRUE(waitFor([this] { return model.query() == "klm"; }));
    EXPECT_TRUE(controller.isOpen());
}

// Another program's window, active: the application the user works in when the panel opens.
class OtherApplication {
public:
    OtherApplication() : focused_(target_.ready() && waitUntilFocused(target_.window())) {}
    // Shown, and in front as the window manager and the X server see it.
    bool ready() const { return focused_; }
    // Makes its window the active one, as a click into it would.
    void activate() {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(target_.window())});
    }

private:
    PasteTargetProcess target_;
    bool focused_;
};

TEST_F(HistoryPanelX11Test, OpensActiveOverAnotherApplicationAndClosesWhenItIsActivatedAgain) {
    addTexts(2);
    OtherApplication other;
    ASSERT_TRUE(other.ready());
    openOnScreen();
    input.tap(XK_Down);
    EXPECT_TRUE(waitFor([this] { return model.selectedItem() && model.selectedItem()->title == "entry 2"; }));

    other.activate();
    EXPECT_TRUE(waitFor([this] { return !controller.isOpen(); }));
    EXPECT_FALSE(model.hasLoaded());
}

} // namespace
} // namespace ostrel::test

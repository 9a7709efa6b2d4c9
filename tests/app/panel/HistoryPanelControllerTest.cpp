/*
 * Drives the history panel's controller with key clicks, calls to open, close and toggle, and
 * changes of the active window, then reads the results from the model, the recorded choices and a
 * fake desktop. The fixture takes these shared objects from PanelWorld. Keys enter at the panel's
 * window, so the controller can act on them before the search field does. Settling runs pending
 * work but does not end the search pause; a test does that by advancing the clock by the search
 * delay.
 */
#include "PanelWorld.h"

#include "panel/Banner.h"
#include "panel/HistoryPanel.h"
#include "panel/HistoryView.h"
#include "panel/PanelPlacement.h"
#include "panel/SearchBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ostrel::test {
namespace {

class HistoryPanelControllerTest : public ::testing::Test, public PanelWorld {
protected:
    // Tests that have already closed the panel come through here too, which is harmless because
    // closing a hidden panel changes nothing.
    void TearDown() override { controller.close(); }

    // Qt gives no window handle until the widget has a native window, so open the panel before
    // sending keys.
    QWindow* window() { return controller.panel().windowHandle(); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window(), key, modifiers);
        settle();
    }
    // Types through the panel's window, as the keyboard does.
    void type(const char* text) {
        // The letters arrive in one burst and are settled once at the end. A search they start is
        // still waiting when this returns.
        for (const char* c = text; *c; ++c) QTest::keyClick(window(), *c);
        settle();
    }
};

TEST_F(HistoryPanelControllerTest, ToggleOpensThenClosesAndTheModelHearsEachOnce) {
    addTexts(3);
    // Attached after the entries are added, so that only signals from the opening onwards are
    // counted.
    SignalCounter counts(model);
    controller.toggle();
    settleWithPreview();
    EXPECT_TRUE(controller.isOpen());
    EXPECT_TRUE(controller.panel().isVisible());
    EXPECT_TRUE(controller.hasKeyMonitor());
    EXPECT_EQ(counts["focusToken"], 1) << "panelWillOpen moves the focus token once";
    EXPECT_EQ(titles(), (std::vector<std::string>{"entry 1", "entry 2", "entry 3"}));

    // A second open while visible changes nothing.
    controller.open();
    // Gives a late signal the chance to arrive before the count is read again.
    settle();
    EXPECT_EQ(counts["focusToken"], 1);

    controller.toggle();
    EXPECT_FALSE(controller.isOpen());
    EXPECT_FALSE(controller.hasKeyMonitor());
    EXPECT_FALSE(model.hasLoaded()) << "panelDidClose empties the model";
    EXPECT_TRUE(model.items().empty());

    // Closing a hidden panel changes nothing either.
    counts.reset();
    controller.close();
    EXPECT_TRUE(counts.all().empty());
}

TEST_F(HistoryPanelControllerTest, OpensOnTheScreenOfThePointerAndAgainWhereThePointerIsNext) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The expected frame is computed from the primary screen, so the pointer has to be on that one
    // and not on a second monitor.
    QCursor::setPos(screen->geometry().center());
    openPanel();
    EXPECT_EQ(controller.panel().geometry(), PanelPlacement::frameIn(screen->availableGeometry()));
    EXPECT_EQ(controller.panel().size(), QSize(800, 500));

    // Moved away while open, the panel goes back to its place at the next opening.
    controller.panel().move(5, 5);
    controller.close();
    openPanel();
    EXPECT_EQ(controller.panel().geometry(), PanelPlacement::frameIn(screen->availableGeometry()));
}

TEST_F(HistoryPanelControllerTest, KeysOfThePanelGoThroughTheKeyMapBeforeTheSearchField) {
    addTexts(5);
    openPanel();
    ASSERT_NE(window(), nullptr);
    QLineEdit* field = controller.view().searchBar()->field();
    EXPECT_TRUE(field->hasFocus());

    // The first entry is selected on opening, so two steps down reach entry 3.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(model.selectedItem()->title, "entry 3");
    // Shift extends the selection instead of moving it: entry 3 stays and entry 2 joins, which
    // makes two.
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selectedIDs().size(), 2u);
    // With Ctrl the arrow jumps to the end of the list, here the last of five.
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(model.selectedItem()->title, "entry 5");

    // Letters pass on to the search field.
    type("ent");
    EXPECT_EQ(field->text(), QStringLiteral("ent"));
    EXPECT_EQ(model.query(), "ent");

    // Tab cycles the filter instead of moving the focus.
    key(Qt::Key_Tab);
    EXPECT_EQ(model.filter(), ClipFilter::text);
    EXPECT_TRUE(field->hasFocus());
    // Qt reports Shift+Tab as its own key, Backtab. It steps the filter back from text to all.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(model.filter(), ClipFilter::all);

    // Escape clears the query first, then closes.
    key(Qt::Key_Escape);
    EXPECT_EQ(model.query(), "");
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(controller.isOpen());
    key(Qt::Key_Escape);
    EXPECT_FALSE(controller.isOpen());
}

TEST_F(HistoryPanelControllerTest, ReturnAndCtrlDigitsChooseThroughTheModel) {
    addTexts(12);
    openPanel();
    // Moves the selection from entry 1 to entry 2, which the three Returns below then choose, each
    // modifier giving another paste mode.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    key(Qt::Key_Return, Qt::AltModifier);
    key(Qt::Key_Return, Qt::ControlModifier);
    key(Qt::Key_3, Qt::ControlModifier);
    // A digit from the keypad carries an extra modifier and must still count as Ctrl+9.
    key(Qt::Key_9, Qt::ControlModifier | Qt::KeypadModifier);
    // Ctrl+Alt+1 is no shortcut: six keys are sent after the Down, and only five choices are
    // recorded.
    key(Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(chosen, (std::vector<Choice>{{"entry 2", PasteMode::paste},
                                           {"entry 2", PasteMode::pastePlainText},
                                           {"entry 2", PasteMode::copy},
                                           {"entry 3", PasteMode::paste},
                                           {"entry 9", PasteMode::paste}}));
}

TEST_F(HistoryPanelControllerTest, ReturnRightAfterTheSearchTextChoosesWhatTheSearchFinds) {
    addTexts(12);
    openPanel();
    QLineEdit* field = controller.view().searchBar()->field();

    // Typed and chosen before the search pause has passed: the choice waits for the search.
    type("entry 12");
    key(Qt::Key_Return);
    EXPECT_TRUE(chosen.empty()) << "chosen from the list before the search";
    // Keys typed after Return change nothing the choice is made on.
    type("x");
    key(Qt::Key_Down);
    EXPECT_EQ(field->text(), QStringLiteral("entry 12"));
    EXPECT_EQ(model.query(), "entry 12");
    // Ends the search pause. Until now the list still held all twelve entries, so a choice made at
    // once would have taken one from the unfiltered list.
    clock.advance(HistoryModel::searchDelay);
    settle();
    EXPECT_EQ(chosen, (std::vector<Choice>{{"entry 12", PasteMode::paste}}));

    // ⌘-digits alike: ⌘2 right after "entry 1" chooses the second match.
    key(Qt::Key_Escape);
    type("entry 1");
    // The search for "entry 1" finds entries 1, 10, 11 and 12, so the second match is entry 10.
    // The second of the unfiltered list would be entry 2.
    key(Qt::Key_2, Qt::ControlModifier);
    clock.advance(HistoryModel::searchDelay);
    settle();
    EXPECT_EQ(chosen, (std::vector<Choice>{{"entry 12", PasteMode::paste}, {"entry 10", PasteMode::paste}}));

    // With the search loaded, keys reach the search field again.
    type("0");
    EXPECT_EQ(field->text(), QStringLiteral("entry 10"));
}

TEST_F(HistoryPanelControllerTest, CtrlCommaClosesThePanelBeforeTheSettingsOpen) {
    openPanel();
    std::vector<bool> openWhenCalled;
    controller.setOpenSettings([&] {
        // Records true if the panel, its key monitor or the loaded model is still there. A single
        // false therefore shows both that the closing was complete and that the callback ran once.
        openWhenCalled.push_back(controller.isOpen() || controller.hasKeyMonitor() || model.hasLoaded());
    });
    key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(openWhenCalled, std::vector<bool>{false});
}

TEST_F(HistoryPanelControllerTest, DuringTheClearAllQuestionTypingIsSwallowedAndEscapeOnlyEndsIt) {
    addTexts(2);
    openPanel();
    key(Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(model.isConfirmingClearAll());
    type("x");
    EXPECT_EQ(model.query(), "");
    // The query is empty, so without the question this Escape would close the panel.
    key(Qt::Key_Escape);
    EXPECT_FALSE(model.isConfirmingClearAll());
    EXPECT_TRUE(controller.isOpen());
}

TEST_F(HistoryPanelControllerTest, AnotherWindowBecomingActiveClosesThePanel) {
    addTexts(2);
    openPanel();
    // The panel must hold the activation first, or there would be none to lose.
    QApplication::setActiveWindow(&controller.panel());
    ASSERT_TRUE(controller.panel().isActiveWindow());

    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    // The change of activation may arrive through the event loop, so the test waits for the
    // closing instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !controller.isOpen(); }));
    EXPECT_FALSE(controller.hasKeyMonitor());
    EXPECT_FALSE(model.hasLoaded()) << "the model heard panelDidClose";
}

// Window ids for the fake desktop. Only the last is listed in desktop.own, which makes it count as
// a window of this program.
constexpr FrontWindow::Window editor = 0x2a00007;
constexpr FrontWindow::Window otherApp = 0x3100004;
constexpr FrontWindow::Window ownWindow = 0x1e00011;

TEST_F(HistoryPanelControllerTest, TheFrontWindowIsNotedOnceForEachOpeningBeforeThePanelShows) {
    desktop.own = {ownWindow};
    desktop.activeWindow = editor;
    addTexts(2);
    controller.toggle();
    settle();
    EXPECT_TRUE(controller.isOpen());
    EXPECT_EQ(noted, (std::vector<std::optional<FrontWindow::Window>>{editor}));
    EXPECT_FALSE(shownWhenNoted) << "noted while the other window is still in front";
    EXPECT_EQ(titles().size(), 2u);

    controller.open();
    EXPECT_EQ(noted.size(), 1u) << "an open panel is not opened again";

    controller.toggle();
    EXPECT_FALSE(controller.isOpen());
    EXPECT_TRUE(model.items().empty()) << "the model hears the closing";
    EXPECT_EQ(noted.size(), 1u);

    // With a window of this program in front the opening is still noted, but without a window. The
    // third note comes from the toggle at the end.
    desktop.activeWindow = ownWindow;
    controller.open();
    EXPECT_EQ(noted.back(), std::nullopt) << "never a window of this program";
    controller.close();
    EXPECT_FALSE(controller.isOpen());
    controller.toggle();
    EXPECT_EQ(noted.size(), 3u);
}

// Every way the panel closes, and where the activation goes: back, once, to the window in front before
// the panel opened while the panel still has it; nowhere when another window took it or the settings
// open next. Hiding the active panel also reports its loss of activation, which is that same close.
TEST_F(HistoryPanelControllerTest, ClosingGivesTheActivationBackUnlessItWentElsewhereOrTheSettingsOpen) {
    desktop.own = {ownWindow};
    int settingsOpened = 0;
    controller.setOpenSettings([&] { ++settingsOpened; });
    QWidget other;
    other.resize(200, 100);
    struct Case {
        const char* how;
        std::function<void()> close;
        // The windows the fake desktop is expected to have been asked to activate, in order; empty
        // when nothing is given back.
        std::vector<FrontWindow::Window> activations;
    };
    const Case cases[] = {
        {"Escape", [&] { key(Qt::Key_Escape); }, {editor}},
        {"the trigger again", [&] { controller.toggle(); }, {editor}},
        {"the delegate, after a choice", [&] { controller.close(); }, {editor}},
        {"Ctrl+comma, the settings", [&] { key(Qt::Key_Comma, Qt::ControlModifier); }, {}},
        {"another program's window activated",
         [&] {
             // The desktop has to name the new window before the event is sent, because the
             // closing checks who is in front.
             desktop.activeWindow = otherApp;
             QEvent deactivate(QEvent::WindowDeactivate);
             QCoreApplication::sendEvent(&controller.panel(), &deactivate);
         },
         {}},
        {"another window of ours active",
         [&] {
             other.show();
             // The fake desktop keeps reporting ownWindow in this case, so its answer alone does
             // not show that the panel lost the activation. Still, nothing may be given back.
             QApplication::setActiveWindow(&other);
             // A failed assertion leaves only this lambda; the checks in the loop below still run.
             ASSERT_TRUE(QTest::qWaitFor([this] { return !controller.isOpen(); }));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Set before the opening, since that is when the window to return to is noted.
        desktop.activeWindow = editor;
        desktop.activations.clear();
        openPanel();
        QApplication::setActiveWindow(&controller.panel());
        ASSERT_TRUE(controller.panel().isActiveWindow());
        // The panel is the active window now, as the window manager reports it.
        desktop.activeWindow = ownWindow;
        c.close();
        // Lets a late loss of activation be handled too, so that a second hand-back would show up
        // as an extra entry in the list.
        settle();
        EXPECT_FALSE(controller.isOpen());
        EXPECT_EQ(desktop.activations, c.activations);
    }
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(HistoryPanelControllerTest, TheBannerFollowsTheAccessTestAtEachOpening) {
    openPanel();
    // Asks for the banner's own hidden flag, which does not depend on whether its parents are on
    // screen.
    EXPECT_TRUE(controller.view().banner()->isHidden());
    controller.close();
    accessDenied = true;
    openPanel();
    EXPECT_FALSE(controller.view().banner()->isHidden());
}

} // namespace
} // namespace ostrel::test

/*
 * Tests the handle that owns a panel controller and ties its openings and closings to the window
 * in front. On opening, the handle reports that window to a callback before the panel shows; on
 * closing, the activation goes back to it or is left alone. A fake desktop says which window is
 * active and records the activations asked for, so each test sets its active window before
 * opening.
 */
#include "FakeFrontWindow.h"
#include "HistoryModelFixture.h"
#include "panel/HistoryPanel.h"
#include "panel/HistoryPanelHandle.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

constexpr FrontWindow::Window editor = 0x2a00007;
constexpr FrontWindow::Window otherApp = 0x3100004;
constexpr FrontWindow::Window ownWindow = 0x1e00011;

class HistoryPanelHandleTest : public ::testing::Test, public HistoryWorld {
protected:
    // Runs after the handle is built. That is early enough, because the window in front is read at
    // each opening and not at construction.
    HistoryPanelHandleTest() {
        desktop.own = {ownWindow};
        desktop.activeWindow = editor;
        handle.setOpenSettings([this] { ++settingsOpened; });
    }
    void TearDown() override { handle.close(); }

    // Delivers the key straight to the panel's window and returns once it is handled, so results
    // can be checked without settling. The panel must have been opened before, or there is no
    // window to send to.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWindow* window = handle.controller().panel().windowHandle();
        ASSERT_NE(window, nullptr);
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(window, &event);
    }

    // The order of these members matters: each is built before those that take it in their
    // constructors, and the handle comes last because its callback writes to the fields above it.
    // Destruction runs the other way, so the handle goes first.
    MemorySettingsStore settings;
    Preferences preferences{settings, "/tmp"};
    FakeFrontWindow desktop;
    PanelFocus focus{desktop};
    std::vector<std::optional<FrontWindow::Window>> noted;
    bool shownWhenNoted = false;
    int settingsOpened = 0;
    HistoryPanelHandle handle{std::make_unique<HistoryPanelController>(model, preferences, [] { return false; }),
                              focus, [this](std::optional<FrontWindow::Window> front) {
                                  noted.push_back(front);
                                  // Reads the handle from within its own callback, which works
                                  // because the callback runs at an opening, long after
                                  // construction. Each opening overwrites the value.
                                  shownWhenNoted = handle.controller().panel().isVisible();
                              }};
};

TEST_F(HistoryPanelHandleTest, TheFrontWindowIsNotedOnceForEachOpeningBeforeThePanelShows) {
    addTexts(2);
    handle.toggle();
    settle();
    EXPECT_TRUE(handle.isOpen());
    EXPECT_EQ(noted, (std::vector<std::optional<FrontWindow::Window>>{editor}));
    EXPECT_FALSE(shownWhenNoted) << "noted while the other window is still in front";
    EXPECT_EQ(titles().size(), 2u);

    handle.open();
    EXPECT_EQ(noted.size(), 1u) << "an open panel is not opened again";

    handle.toggle();
    EXPECT_FALSE(handle.isOpen());
    EXPECT_TRUE(model.items().empty()) << "the model hears the closing";
    EXPECT_EQ(noted.size(), 1u);

    desktop.activeWindow = ownWindow;
    handle.open();
    EXPECT_EQ(noted.back(), std::nullopt) << "never a window of this program";
    // Closed by the panel itself (Escape, or another window taking the focus): the handle follows.
    handle.controller().close();
    EXPECT_FALSE(handle.isOpen());
    // Opens again only if the handle noticed that close. Had it still believed the panel open,
    // this would close it and the count would stay at two.
    handle.toggle();
    EXPECT_EQ(noted.size(), 3u);
}

// Every way the panel closes, and where the activation goes: back to the window in front before it
// opened while the panel still has it, nowhere when another window took it or the settings open.
TEST_F(HistoryPanelHandleTest, ClosingGivesTheActivationBackUnlessItWentElsewhereOrTheSettingsOpen) {
    struct Case {
        const char* how;
        std::function<void()> close;
        std::vector<FrontWindow::Window> activations;
    };
    const Case cases[] = {
        {"Escape", [&] { press(Qt::Key_Escape); }, {editor}},
        {"the trigger again", [&] { handle.toggle(); }, {editor}},
        {"the delegate, after a choice", [&] { handle.close(); }, {editor}},
        {"another window activated",
         [&] {
             // The new window is in front before the panel hears of its loss, so the closing finds
             // that the activation is no longer the panel's to give back.
             desktop.activeWindow = otherApp;
             QEvent deactivate(QEvent::WindowDeactivate);
             QCoreApplication::sendEvent(&handle.controller().panel(), &deactivate);
         },
         {}},
        {"Ctrl+comma, the settings", [&] { press(Qt::Key_Comma, Qt::ControlModifier); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The window in front at the opening is the one to return to, so it is set first and
        // replaced by the panel's own once that is open.
        desktop.activeWindow = editor;
        desktop.activations.clear();
        handle.open();
        // The panel is the active window now, as the window manager reports it.
        desktop.activeWindow = ownWindow;
        c.close();
        EXPECT_FALSE(handle.isOpen());
        EXPECT_EQ(desktop.activations, c.activations);
    }
    // Of the five ways to close, only Ctrl+comma asks for the settings.
    EXPECT_EQ(settingsOpened, 1);
}

} // namespace
} // namespace ostrel::test

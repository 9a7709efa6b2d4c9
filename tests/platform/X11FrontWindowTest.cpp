#include "x11/X11FrontWindow.h"

#include "EnsureQtApplication.h"
#include "PasteTargetProcess.h"
#include "WaitUntil.h"
#include "X11Focus.h"
#include "x11/XcbConnection.h"
#include "x11/XcbPointer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace ostrel {
namespace {

class X11FrontWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }
};

TEST_F(X11FrontWindowTest, NamesTheActiveWindowTellsItsOwnWindowsAndActivatesAnother) {
    test::PasteTargetProcess editor;
    ASSERT_TRUE(editor.ready());
    X11FrontWindow front;
    ASSERT_TRUE(test::waitUntilFocused(editor.window()));
    EXPECT_EQ(front.active(), editor.window());
    EXPECT_FALSE(front.isOwn(editor.window())) << "another program's";

    QWidget panel;
    panel.setWindowTitle(QStringLiteral("a panel of ours"));
    panel.resize(300, 200);
    panel.show();
    const auto ours = static_cast<FrontWindow::Window>(panel.winId());
    ASSERT_TRUE(test::waitUntil([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }));
    front.activate(ours);
    ASSERT_TRUE(test::waitUntilFocused(ours));
    EXPECT_EQ(front.active(), ours);
    EXPECT_TRUE(front.isOwn(ours));

    front.activate(editor.window());
    EXPECT_TRUE(test::waitUntilFocused(editor.window())) << "the window manager honours the request";
}

// Sets the root window's _NET_ACTIVE_WINDOW as a window manager would, and hears the activation
// requests sent to the root window.
class ActiveWindowStage {
public:
    ActiveWindowStage() {
        c_ = connection_.get();
        active_ = connection_.atom("_NET_ACTIVE_WINDOW");
        saved_ = connection_.cardinalProperty(connection_.root(), active_);
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, connection_.root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    ~ActiveWindowStage() {
        if (saved_) name(*saved_);
    }
    ActiveWindowStage(const ActiveWindowStage&) = delete;
    ActiveWindowStage& operator=(const ActiveWindowStage&) = delete;

    bool isUsable() const { return connection_.isUsable(); }

    // A window never shown: the window manager leaves it, and requests to activate it, alone.
    xcb_window_t unshownWindow() {
        const xcb_window_t window = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, connection_.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(c_);
        return window;
    }

    void name(xcb_window_t window) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, connection_.root(), active_, XCB_ATOM_WINDOW, 32, 1, &window);
        XcbPointer<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

    // How many requests to activate `window` have been sent so far.
    int activations(xcb_window_t window) {
        // After a round trip, every request the server handled before has been heard.
        XcbPointer<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        while (XcbConnection::Event event{xcb_poll_for_event(c_), std::free}) {
            if (eventType(*event) != XCB_CLIENT_MESSAGE) continue;
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(*event);
            if (message.type == active_) ++heard_[message.window];
        }
        return heard_[window];
    }

private:
    XcbConnection connection_;
    xcb_connection_t* c_ = nullptr;
    xcb_atom_t active_ = XCB_ATOM_NONE;
    std::optional<std::uint32_t> saved_;
    std::map<xcb_window_t, int> heard_;
};

// Lets the front window take `count` of its looks: they run on the same event loop, every settleLook.
void letLooksPass(int count) {
    int ticks = 0;
    QTimer tick;
    tick.setInterval(X11FrontWindow::settleLook);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start();
    ASSERT_TRUE(test::waitUntil([&] { return ticks >= count; }));
}

TEST_F(X11FrontWindowTest, ActivatesTheNextWindowOnlyOnceTheClosingOneIsNoLongerNamedActive) {
    struct Case {
        const char* what;
        bool noneFirst;  // the window manager names no window for a moment before the next
    };
    for (const Case c : {Case{"the next window named at once", false}, Case{"no window named for a moment", true}}) {
        SCOPED_TRACE(c.what);
        ActiveWindowStage stage;
        ASSERT_TRUE(stage.isUsable());
        const xcb_window_t closing = stage.unshownWindow();
        const xcb_window_t previous = stage.unshownWindow();
        const xcb_window_t next = stage.unshownWindow();
        stage.name(closing);
        X11FrontWindow front;
        front.activateAfter(closing, previous);

        letLooksPass(5);
        EXPECT_EQ(stage.activations(previous), 0) << "not while the closing window is still named active";
        if (c.noneFirst) {
            stage.name(XCB_WINDOW_NONE);
            letLooksPass(5);
            EXPECT_EQ(stage.activations(previous), 0) << "nor while no window is";
        }
        stage.name(next);
        EXPECT_TRUE(test::waitUntil([&] { return stage.activations(previous) == 1; }));
        letLooksPass(3);
        EXPECT_EQ(stage.activations(previous), 1) << "once";
    }
}

} // namespace
} // namespace ostrel

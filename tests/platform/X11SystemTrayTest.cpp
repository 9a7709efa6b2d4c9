// What the XEmbed system tray tells of itself, against a tray manager played by the test on its own
// connection: the colour it asks icons to be drawn in, and whether it has taken a window in.
#include "x11/X11SystemTray.h"

#include "EnsureQtApplication.h"
#include "WaitUntil.h"
#include "x11/XcbConnection.h"
#include "x11/XcbPointer.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>

namespace ostrel {
namespace {

class X11SystemTrayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }

    ~X11SystemTrayTest() override {
        if (manager != XCB_WINDOW_NONE) xcb_destroy_window(x.get(), manager);
        sync();
    }

    // Waits until the server has carried out every request made so far on the test's connection.
    void sync() {
        XcbPointer<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
    }

    xcb_window_t makeWindow(xcb_window_t parent) {
        const xcb_window_t window = xcb_generate_id(x.get());
        xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window, parent, 0, 0, 40, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }

    // Becomes the tray manager of screen 0.
    void manageTheTray() {
        manager = makeWindow(x.root());
        xcb_set_selection_owner(x.get(), manager, x.atom("_NET_SYSTEM_TRAY_S0"), XCB_CURRENT_TIME);
        sync();
    }

    XcbConnection x;
    xcb_window_t manager = XCB_WINDOW_NONE;
};

TEST_F(X11SystemTrayTest, TheIconColourIsTheForegroundOfTheTrayManagersColours) {
    ASSERT_TRUE(x.isUsable());
    EXPECT_FALSE(X11SystemTray::iconColour()) << "no tray";
    manageTheTray();
    EXPECT_FALSE(X11SystemTray::iconColour()) << "a tray that names no colours";

    // Foreground, error, warning and success, 16 bits a channel.
    const std::array<std::uint32_t, 12> colours{0x1111, 0x8000, 0xffff, 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0};
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, manager, x.atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL,
                        32, colours.size(), colours.data());
    sync();
    EXPECT_EQ(X11SystemTray::iconColour(), QColor(0x11, 0x80, 0xff));

    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, manager, x.atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL,
                        32, 2, colours.data());
    sync();
    EXPECT_FALSE(X11SystemTray::iconColour()) << "too short to hold a colour";
}

TEST_F(X11SystemTrayTest, AWindowIsEmbeddedOnceTheTrayHasTakenItIn) {
    QWidget icon(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    icon.resize(22, 22);
    icon.show();
    const auto window = static_cast<xcb_window_t>(icon.winId());
    EXPECT_FALSE(X11SystemTray::isEmbedded(icon.winId())) << "a window of its own on the root";
    EXPECT_FALSE(X11SystemTray::isEmbedded(0));

    manageTheTray();
    xcb_map_window(x.get(), manager);
    xcb_reparent_window(x.get(), window, manager, 2, 1);
    sync();
    EXPECT_TRUE(X11SystemTray::isEmbedded(icon.winId()));
}

} // namespace
} // namespace ostrel

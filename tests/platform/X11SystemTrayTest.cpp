// What the XEmbed system tray tells of itself, against a tray manager played by the test on its own
// connection: the colour it asks icons to be drawn in, whether it has taken a window in and where it
// holds it, and, as the
// watch follows it, changes of its colours and new managers.
#include "x11/X11SystemTray.h"
#include "x11/X11SystemTrayWatch.h"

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

    // Out of the window manager's hands, so that it stays where it is made.
    xcb_window_t makeWindow(xcb_window_t parent) {
        const xcb_window_t window = xcb_generate_id(x.get());
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window, parent, 0, 0, 40, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        return window;
    }

    // Becomes the tray manager of screen 0.
    void manageTheTray() {
        manager = makeWindow(x.root());
        xcb_set_selection_owner(x.get(), manager, x.atom("_NET_SYSTEM_TRAY_S0"), XCB_CURRENT_TIME);
        sync();
    }

    // Tells the clients, as a tray manager does once it owns `selection`.
    void announce(xcb_window_t owner, const char* selection = "_NET_SYSTEM_TRAY_S0") {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = x.root();
        message.type = x.atom("MANAGER");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = x.atom(selection);
        message.data.data32[2] = owner;
        xcb_send_event(x.get(), 0, x.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&message));
        sync();
    }

    void setColours(xcb_window_t owner, std::uint32_t foreground) {
        const std::array<std::uint32_t, 12> colours{foreground, foreground, foreground, 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0};
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, owner, x.atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL,
                            32, colours.size(), colours.data());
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
    EXPECT_EQ(X11SystemTray::screenRect(icon.winId()), QRect(2, 1, 22, 22)) << "where the tray holds it";
    const std::array<std::uint32_t, 2> place{300, 4};
    xcb_configure_window(x.get(), manager, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place.data());
    sync();
    EXPECT_EQ(X11SystemTray::screenRect(icon.winId()), QRect(302, 5, 22, 22)) << "moved with the tray";
    EXPECT_FALSE(X11SystemTray::screenRect(0));
}

class X11SystemTrayWatchTest : public X11SystemTrayTest {};

// The watch tells of the current manager's colours only, and of each new manager of screen 0's tray.
// Each step ends with what it waits for: the server sends the watch's events in order, so what came
// before has been seen by then.
TEST_F(X11SystemTrayWatchTest, ColourChangesAndNewManagersAreTold) {
    ASSERT_TRUE(x.isUsable());
    X11SystemTrayWatch watch;
    ASSERT_TRUE(watch.isWatching());
    int colours = 0;
    int managers = 0;
    watch.onColoursChanged = [&] { ++colours; };
    watch.onManagerChanged = [&] { ++managers; };

    manageTheTray();
    announce(manager, "_NET_SYSTEM_TRAY_S1"); // another screen's tray
    announce(manager);
    ASSERT_TRUE(test::waitUntil([&] { return managers >= 1; }));
    EXPECT_EQ(managers, 1);

    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, manager, x.atom("_NET_SYSTEM_TRAY_ORIENTATION"),
                        XCB_ATOM_CARDINAL, 32, 1, std::array<std::uint32_t, 1>{0}.data());
    setColours(manager, 0x1111);
    ASSERT_TRUE(test::waitUntil([&] { return colours >= 1; }));
    EXPECT_EQ(colours, 1) << "another property of the manager is no colour";
    setColours(manager, 0xeeee);
    ASSERT_TRUE(test::waitUntil([&] { return colours >= 2; }));
    EXPECT_EQ(colours, 2);

    // A new tray takes over: its colours are followed, the old one's no longer.
    const xcb_window_t old = manager;
    manager = makeWindow(x.root());
    xcb_set_selection_owner(x.get(), manager, x.atom("_NET_SYSTEM_TRAY_S0"), XCB_CURRENT_TIME);
    announce(manager);
    ASSERT_TRUE(test::waitUntil([&] { return managers >= 2; }));
    setColours(old, 0x2222);
    setColours(manager, 0x3333);
    ASSERT_TRUE(test::waitUntil([&] { return colours >= 3; }));
    EXPECT_EQ(colours, 3) << "the old manager's colours are not the tray's";
    EXPECT_EQ(managers, 2);
    xcb_destroy_window(x.get(), old);
}

} // namespace
} // namespace ostrel

#include "keys/HotKey.h"

#include "ClipboardOwnerProcess.h"
#include "EnsureQtApplication.h"
#include "FakeInput.h"
#include "keys/MacKeyCodes.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::spin;

constexpr std::uint32_t keyK = 40, keyJ = 38;
const Shortcut controlOptionK{keyK, Shortcut::control | Shortcut::option, "K"};
const Shortcut commandOptionJ{keyJ, Shortcut::command | Shortcut::option, "J"};

class HotKeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }

    // Presses the keys of a combination and lets the events arrive.
    int pressCombo(std::initializer_list<std::uint32_t> modifiers, std::uint32_t key) {
        for (const auto m : modifiers) input.press(m);
        input.tap(key);
        for (const auto m : modifiers) input.release(m);
        spin(200);
        return fired;
    }

    int fired = 0;
    HotKey hotKey{[this] { ++fired; }};
    test::FakeInput input;
};

TEST_F(HotKeyTest, FiresForItsCombinationOnly) {
    ASSERT_TRUE(hotKey.registerShortcut(controlOptionK));
    EXPECT_TRUE(hotKey.isRegistered());
    EXPECT_EQ(pressCombo({XK_Super_L, XK_Alt_L}, XK_k), 1);
    EXPECT_EQ(pressCombo({XK_Super_L}, XK_k), 1);
    EXPECT_EQ(pressCombo({XK_Super_L, XK_Alt_L, XK_Shift_L}, XK_k), 1);

    // Registering another replaces it; registering the same twice holds it once.
    ASSERT_TRUE(hotKey.registerShortcut(commandOptionJ));
    ASSERT_TRUE(hotKey.registerShortcut(commandOptionJ));
    EXPECT_EQ(pressCombo({XK_Super_L, XK_Alt_L}, XK_k), 1);
    EXPECT_EQ(pressCombo({XK_Control_L, XK_Alt_L}, XK_j), 2);

    hotKey.unregister();
    EXPECT_FALSE(hotKey.isRegistered());
    EXPECT_EQ(pressCombo({XK_Control_L, XK_Alt_L}, XK_j), 2);
}

TEST_F(HotKeyTest, FiresWithNumLockAndCapsLockOn) {
    ASSERT_TRUE(hotKey.registerShortcut(commandOptionJ));
    const std::uint16_t numLock = input.keyboard().numLockMask();
    ASSERT_NE(numLock, 0) << "the test display maps Num Lock";
    input.tap(XK_Num_Lock);
    ASSERT_TRUE(input.modifierOn(numLock));
    EXPECT_EQ(pressCombo({XK_Control_L, XK_Alt_L}, XK_j), 1);
    input.tap(XK_Caps_Lock);
    EXPECT_EQ(pressCombo({XK_Control_L, XK_Alt_L}, XK_j), 2);
    input.tap(XK_Num_Lock);
    EXPECT_EQ(pressCombo({XK_Control_L, XK_Alt_L}, XK_j), 3);
    input.tap(XK_Caps_Lock);
    EXPECT_FALSE(input.modifierOn(numLock | XCB_MOD_MASK_LOCK));
}

TEST_F(HotKeyTest, AKeyHeldByAnotherClientIsRefused) {
    ASSERT_TRUE(hotKey.registerShortcut(controlOptionK));

    // Another client holds Ctrl+Alt+J, with Num Lock on only: the one variant is enough to refuse.
    XcbConnection other;
    const xcb_keycode_t j = *MacKeyCodes::x11Keycode(keyJ);
    const std::uint16_t held = XCB_MOD_MASK_CONTROL | input.keyboard().optionMask() | input.keyboard().numLockMask();
    ASSERT_FALSE(XcbPointer<xcb_generic_error_t>(xcb_request_check(
        other.get(), xcb_grab_key_checked(other.get(), 1, other.root(), held, j, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC))));

    EXPECT_FALSE(hotKey.registerShortcut(commandOptionJ));
    EXPECT_FALSE(hotKey.isRegistered()) << "the earlier hot key is gone too";
    EXPECT_EQ(pressCombo({XK_Super_L, XK_Alt_L}, XK_k), 0);
    EXPECT_EQ(pressCombo({XK_Control_L, XK_Alt_L}, XK_j), 0);

    // Our failed attempt left none of its own grabs behind: once the other client lets go, we get it.
    xcb_ungrab_key(other.get(), j, other.root(), held);
    xcb_flush(other.get());
    ASSERT_TRUE(hotKey.registerShortcut(commandOptionJ));
    EXPECT_EQ(pressCombo({XK_Control_L, XK_Alt_L}, XK_j), 1);
}

TEST_F(HotKeyTest, HoldingTheKeyFiresOnce) {
    ASSERT_TRUE(hotKey.registerShortcut(commandOptionJ));
    input.press(XK_Control_L);
    input.press(XK_Alt_L);
    input.press(XK_j);
    spin(1200); // past the server's autorepeat delay
    input.release(XK_j);
    input.release(XK_Alt_L);
    input.release(XK_Control_L);
    spin(200);
    EXPECT_EQ(fired, 1);
}

} // namespace
} // namespace ostrel

#include "keys/HotKey.h"

#include "ClipboardOwnerProcess.h"
#include "EnsureQtApplication.h"
#include "FakeInput.h"
#include "keys/MacKeyCodes.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::settlesAt;
using test::spin;

constexpr std::uint32_t keyK = 40, keyJ = 38;
const Shortcut controlOptionK{keyK, Shortcut::control | Shortcut::option, "K"};
const Shortcut commandOptionJ{keyJ, Shortcut::command | Shortcut::option, "J"};

class HotKeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }

    // Presses the keys of a combination. What it fired is checked after a combination that must
    // fire: a fire too many by anything before comes ahead of that one.
    void pressCombo(std::initializer_list<std::uint32_t> modifiers, std::uint32_t key) {
        for (const auto m : modifiers) input.press(m);
        input.tap(key);
        for (const auto m : modifiers) input.release(m);
    }

    int fired = 0;
    HotKey hotKey{[this] { ++fired; }};
    test::FakeInput input;
};

TEST_F(HotKeyTest, FiresForItsCombinationOnly) {
    ASSERT_TRUE(hotKey.registerShortcut(controlOptionK));
    EXPECT_TRUE(hotKey.isRegistered());
    pressCombo({XK_Super_L, XK_Alt_L}, XK_k);
    EXPECT_TRUE(settlesAt(fired, 1)) << fired;
    pressCombo({XK_Super_L}, XK_k);
    pressCombo({XK_Super_L, XK_Alt_L, XK_Shift_L}, XK_k);
    pressCombo({XK_Super_L, XK_Alt_L}, XK_k);
    EXPECT_TRUE(settlesAt(fired, 2)) << "only the combination itself fires: " << fired;

    // Registering another replaces it; registering the same twice holds it once.
    ASSERT_TRUE(hotKey.registerShortcut(commandOptionJ));
    ASSERT_TRUE(hotKey.registerShortcut(commandOptionJ));
    pressCombo({XK_Super_L, XK_Alt_L}, XK_k);
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);
    EXPECT_TRUE(settlesAt(fired, 3)) << fired;

    hotKey.unregister();
    EXPECT_FALSE(hotKey.isRegistered());
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);
    ASSERT_TRUE(hotKey.registerShortcut(commandOptionJ));
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);
    EXPECT_TRUE(settlesAt(fired, 4)) << "nothing fired while unregistered: " << fired;
}

TEST_F(HotKeyTest, FiresWithNumLockAndCapsLockOn) {
    ASSERT_TRUE(hotKey.registerShortcut(commandOptionJ));
    const std::uint16_t numLock = input.keyboard().numLockMask();
    ASSERT_NE(numLock, 0) << "the test display maps Num Lock";
    input.tap(XK_Num_Lock);
    ASSERT_TRUE(input.modifierOn(numLock));
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);
    EXPECT_TRUE(settlesAt(fired, 1)) << fired;
    input.tap(XK_Caps_Lock);
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);
    EXPECT_TRUE(settlesAt(fired, 2)) << fired;
    input.tap(XK_Num_Lock);
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);
    EXPECT_TRUE(settlesAt(fired, 3)) << fired;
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
    pressCombo({XK_Super_L, XK_Alt_L}, XK_k);
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);

    // Our failed attempt left none of its own grabs behind: once the other client lets go, we get it.
    ASSERT_FALSE(XcbPointer<xcb_generic_error_t>(
        xcb_request_check(other.get(), xcb_ungrab_key_checked(other.get(), j, other.root(), held))));
    ASSERT_TRUE(hotKey.registerShortcut(commandOptionJ));
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);
    EXPECT_TRUE(settlesAt(fired, 1)) << "nothing fired while another client held it: " << fired;
}

TEST_F(HotKeyTest, HoldingTheKeyFiresOnce) {
    ASSERT_TRUE(hotKey.registerShortcut(commandOptionJ));
    input.press(XK_Control_L);
    input.press(XK_Alt_L);
    input.press(XK_j);
    spin(1200); // held past the server's autorepeat delay
    input.release(XK_j);
    input.release(XK_Alt_L);
    input.release(XK_Control_L);
    EXPECT_TRUE(settlesAt(fired, 1)) << fired;
}

} // namespace
} // namespace ostrel

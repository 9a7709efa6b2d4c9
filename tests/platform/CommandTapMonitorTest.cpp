#include "keys/CommandTapMonitor.h"

#include "ClipboardOwnerProcess.h"
#include "EnsureQtApplication.h"
#include "FakeInput.h"
#include "x11/X11Permissions.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using test::settlesAt;
using test::spin;

// Each test sends its keys in rhythms the X server keeps (FakeInput::inRhythm), since the monitor
// goes by the server's times of the events, and checks what fired after a last series of three taps
// that must fire: a fire too many by anything before comes ahead of that one.
class CommandTapMonitorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }

    void SetUp() override {
        monitor.install();
        ASSERT_TRUE(monitor.isWatching());
    }

    // Ctrl pressed alone, quickly, the given number of times.
    void ctrlTaps(int times) { input.tapRepeatedly(XK_Control_L, times, 50ms); }

    // Long enough without a key for a series to lapse. It paces the keys; nothing waits on it for the
    // monitor to catch up.
    static void lapse() { spin(600); }

    X11Permissions permissions;
    int fired = 0;
    CommandTapMonitor monitor{permissions, [this] { ++fired; }};
    test::FakeInput input;
};

TEST_F(CommandTapMonitorTest, ThreeCtrlTapsFireOnce) {
    ctrlTaps(2);
    lapse();
    ctrlTaps(3);
    EXPECT_TRUE(settlesAt(fired, 1)) << "two taps fire nothing, three fire once";
    // A fourth and fifth quick tap start a new series and fire nothing.
    lapse();
    ctrlTaps(5);
    lapse();
    ctrlTaps(3);
    EXPECT_TRUE(settlesAt(fired, 3)) << fired;
}

TEST_F(CommandTapMonitorTest, CtrlCInBetweenIsNoTap) {
    input.inRhythm(50ms, [this] {
        input.tap(XK_Control_L);
        input.press(XK_Control_L);
        input.tap(XK_c);
        input.release(XK_Control_L);
        input.tap(XK_Control_L);
    });
    lapse();
    ctrlTaps(3);
    EXPECT_TRUE(settlesAt(fired, 1)) << fired;
}

TEST_F(CommandTapMonitorTest, OtherKeysModifiersAndClicksEndASeries) {
    struct Case {
        const char* name;
        std::function<void()> between;
    };
    const Case cases[] = {
        {"a letter", [this] { input.tap(XK_a); }},
        {"a left click", [this] { input.click(1); }},
        {"Shift with Ctrl",
         [this] {
             input.press(XK_Control_L);
             input.tap(XK_Shift_L);
             input.release(XK_Control_L);
         }},
    };
    for (const Case& c : cases) {
        input.inRhythm(50ms, [&] {
            input.tap(XK_Control_L);
            input.tap(XK_Control_L);
            c.between();
            input.tap(XK_Control_L);
        });
        lapse();
    }
    // The right Ctrl key counts like the left one.
    input.inRhythm(50ms, [this] {
        input.tap(XK_Control_L);
        input.tap(XK_Control_R);
        input.tap(XK_Control_L);
    });
    EXPECT_TRUE(settlesAt(fired, 1)) << "only the series of the two Ctrl keys fired: " << fired;
}

TEST_F(CommandTapMonitorTest, CapsLockOnDoesNotBlockButPressingItResets) {
    input.tap(XK_Caps_Lock);
    ASSERT_TRUE(input.modifierOn(XCB_MOD_MASK_LOCK));
    lapse();
    ctrlTaps(3);
    EXPECT_TRUE(settlesAt(fired, 1)) << "Caps Lock on";

    lapse();
    input.inRhythm(50ms, [this] {
        input.tap(XK_Control_L);
        input.tap(XK_Control_L);
        input.tap(XK_Caps_Lock);
        input.tap(XK_Control_L);
    });
    ASSERT_FALSE(input.modifierOn(XCB_MOD_MASK_LOCK));
    lapse();
    ctrlTaps(3);
    EXPECT_TRUE(settlesAt(fired, 2)) << "switching Caps Lock ends the series: " << fired;
}

TEST_F(CommandTapMonitorTest, StopAndInstallAgain) {
    monitor.stop();
    EXPECT_FALSE(monitor.isInstalled());
    ctrlTaps(3);
    lapse(); // events still read by a monitor that did not stop would fire meanwhile
    monitor.install();
    ctrlTaps(3);
    EXPECT_TRUE(settlesAt(fired, 1)) << "nothing fired while stopped: " << fired;
}

// Trust that arrives later: the monitor installs again from the trust timer.
struct LateTrust : PermissionProbe {
    bool trusted = false;
    mutable int asked = 0;
    bool accessibilityTrusted() const override {
        ++asked;
        return trusted;
    }
    ClipboardAccess clipboardAccess() const override { return ClipboardAccess::alwaysAllow; }
};

TEST_F(CommandTapMonitorTest, WaitsForTrustAndInstallsAnew) {
    monitor.stop();
    LateTrust trust;
    int lateFired = 0;
    CommandTapMonitor late(trust, [&] { ++lateFired; });
    late.install();
    late.waitForTrust();
    EXPECT_TRUE(late.isWaitingForTrust());
    const int askedBefore = trust.asked;
    ASSERT_TRUE(test::eventually([&] { return trust.asked > askedBefore; }, 6000)) << "the timer asks again";
    EXPECT_TRUE(late.isWaitingForTrust()) << "still not trusted";
    trust.trusted = true;
    EXPECT_TRUE(test::eventually([&] { return !late.isWaitingForTrust(); }, 6000));
    EXPECT_TRUE(late.isInstalled());
    ctrlTaps(3);
    EXPECT_TRUE(settlesAt(lateFired, 1)) << lateFired;
}

} // namespace
} // namespace ostrel

#include "keys/CommandTapMonitor.h"

#include "ClipboardOwnerProcess.h"
#include "EnsureQtApplication.h"
#include "FakeInput.h"
#include "x11/X11Permissions.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::spin;

class CommandTapMonitorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }

    void SetUp() override {
        monitor.install();
        ASSERT_TRUE(monitor.isWatching());
        spin(50);
    }

    // A quick press and release of the left Ctrl key. The monitor reads the server's times of the
    // events, so it need not run in between.
    void ctrlTap() {
        input.press(XK_Control_L);
        input.release(XK_Control_L);
        spin(5);
    }

    // Lets every event arrive, long enough for a series to lapse.
    int firedAfterSettling() {
        spin(500);
        return fired;
    }

    X11Permissions permissions;
    int fired = 0;
    CommandTapMonitor monitor{permissions, [this] { ++fired; }};
    test::FakeInput input;
};

TEST_F(CommandTapMonitorTest, ThreeCtrlTapsFireOnce) {
    ctrlTap();
    ctrlTap();
    EXPECT_EQ(firedAfterSettling(), 0);
    ctrlTap();
    ctrlTap();
    ctrlTap();
    EXPECT_EQ(firedAfterSettling(), 1);
    // A fourth and fifth quick tap start a new series and fire nothing.
    ctrlTap();
    ctrlTap();
    ctrlTap();
    ctrlTap();
    ctrlTap();
    EXPECT_EQ(firedAfterSettling(), 2);
}

TEST_F(CommandTapMonitorTest, CtrlCInBetweenIsNoTap) {
    ctrlTap();
    input.press(XK_Control_L);
    input.tap(XK_c);
    input.release(XK_Control_L);
    spin(20);
    ctrlTap();
    EXPECT_EQ(firedAfterSettling(), 0);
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
        ctrlTap();
        ctrlTap();
        c.between();
        spin(20);
        ctrlTap();
        EXPECT_EQ(firedAfterSettling(), 0) << c.name;
    }
    // The right Ctrl key counts like the left one.
    ctrlTap();
    input.tap(XK_Control_R);
    spin(20);
    ctrlTap();
    EXPECT_EQ(firedAfterSettling(), 1);
}

TEST_F(CommandTapMonitorTest, CapsLockOnDoesNotBlockButPressingItResets) {
    input.tap(XK_Caps_Lock);
    ASSERT_TRUE(input.modifierOn(XCB_MOD_MASK_LOCK));
    spin(500);
    ctrlTap();
    ctrlTap();
    ctrlTap();
    EXPECT_EQ(firedAfterSettling(), 1) << "Caps Lock on";

    ctrlTap();
    ctrlTap();
    input.tap(XK_Caps_Lock);
    ASSERT_FALSE(input.modifierOn(XCB_MOD_MASK_LOCK));
    spin(20);
    ctrlTap();
    EXPECT_EQ(firedAfterSettling(), 1) << "switching Caps Lock ends the series";
}

TEST_F(CommandTapMonitorTest, StopAndInstallAgain) {
    monitor.stop();
    EXPECT_FALSE(monitor.isInstalled());
    ctrlTap();
    ctrlTap();
    ctrlTap();
    EXPECT_EQ(firedAfterSettling(), 0);
    monitor.install();
    spin(50);
    ctrlTap();
    ctrlTap();
    ctrlTap();
    EXPECT_EQ(firedAfterSettling(), 1);
}

// Trust that arrives later: the monitor installs again from the trust timer.
struct LateTrust : PermissionProbe {
    bool trusted = false;
    bool accessibilityTrusted() const override { return trusted; }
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
    spin(3500);
    EXPECT_TRUE(late.isWaitingForTrust()) << "still not trusted";
    trust.trusted = true;
    EXPECT_TRUE(test::eventually([&] { return !late.isWaitingForTrust(); }, 6000));
    EXPECT_TRUE(late.isInstalled());
    spin(50);
    ctrlTap();
    ctrlTap();
    ctrlTap();
    spin(500);
    EXPECT_EQ(lateFired, 1);
}

} // namespace
} // namespace ostrel

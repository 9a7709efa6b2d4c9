/*
 * Checks that AppStatus holds the last permissions and counts it was given and calls its observers
 * when a new reading differs from them. A fake probe plays the system: a test changes one of its
 * fields, calls refreshPermissions() and looks at what its observer recorded. Store counts come in
 * through setStats() and follow the same rule.
 */
#include "settings/AppStatus.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

struct FakeProbe : PermissionProbe {
    bool trusted = true;
    ClipboardAccess access = ClipboardAccess::alwaysAllow;
    bool accessibilityTrusted() const override { return trusted; }
    ClipboardAccess clipboardAccess() const override { return access; }
};

using Field = AppStatus::Field;

TEST(AppStatusTest, RefreshTellsObserversOnlyAboutChanges) {
    FakeProbe probe;
    AppStatus status(probe, ShortcutChecker());
    // The probe's answers show here before refreshPermissions() has been called.
    EXPECT_TRUE(status.accessibilityGranted());
    EXPECT_EQ(status.clipboardAccess(), ClipboardAccess::alwaysAllow);
    EXPECT_EQ(status.stats(), StoreStats{});

    std::vector<Field> heard;
    const Subscription subscription = status.observe([&](Field f) { heard.push_back(f); });
    status.refreshPermissions();
    EXPECT_TRUE(heard.empty());

    probe.trusted = false;
    status.refreshPermissions();
    // The second refresh reads the same false again, so accessibilityGranted may appear just once
    // in the list below.
    status.refreshPermissions();
    EXPECT_FALSE(status.accessibilityGranted());
    probe.access = ClipboardAccess::alwaysDeny;
    status.refreshPermissions();
    EXPECT_EQ(heard, (std::vector<Field>{Field::accessibilityGranted, Field::clipboardAccess}));
}

TEST(AppStatusTest, StatsNotifyWhenAnyCountDiffers) {
    FakeProbe probe;
    AppStatus status(probe, ShortcutChecker());
    int calls = 0;
    const Subscription subscription = status.observe([&](Field f) {
        EXPECT_EQ(f, Field::stats);
        ++calls;
    });
    // Equal to the StoreStats{} the object starts with, so nobody is called.
    status.setStats({0, 0, 0});
    EXPECT_EQ(calls, 0);
    status.setStats({3, 100, 0});
    status.setStats({3, 100, 0});
    status.setStats({3, 100, 1});
    status.setStats({3, 101, 1});
    // Of the four nonzero assignments one repeats {3, 100, 0}, which leaves three changes.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(status.stats(), (StoreStats{3, 101, 1}));
}

TEST(AppStatusTest, CarriesTheCheckerItWasGiven) {
    FakeProbe probe;
    const KeyCombo controlOptionK(40, KeyModifiers::control() | KeyModifiers::option());
    AppStatus status(probe, ShortcutChecker({{controlOptionK, "a shortcut of your desktop"}}));
    EXPECT_EQ(status.shortcutChecker().check(controlOptionK),
              ShortcutVerdict::blocked("Already used by a shortcut of your desktop."));
}

} // namespace
} // namespace ostrel

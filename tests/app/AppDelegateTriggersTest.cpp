// The two open triggers, the hot key and the triple-⌘ gesture, as the preferences set them.

#include "AppDelegateFixture.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The key labelled Space with command and shift. The tests compare shortcuts whole, so what
// matters is that this one differs from optionV.
const Shortcut controlSpace{49, Shortcut::command | Shortcut::shift, "Space"};
const Shortcut optionV{9, Shortcut::option, "V"};

// One row of the launch table. The first four fields name the case and set it up, the last three
// are the expected outcome. The rows are filled by position, so a field moved here must move in
// each row too.
struct TriggerCase {
    const char* name;
    OpenMethod method;
    std::optional<Shortcut> shortcut;
    bool trusted;
    std::optional<Shortcut> registered;
    bool tapsInstalled;
    // Without trust the taps count as installed and waiting at the same time, as the second row
    // expects.
    bool waitingForTrust;
};

TEST_F(AppDelegateTest, TheTriggersAtLaunchFollowTheOpenMethod) {
    const TriggerCase cases[] = {
        {"triple ⌘", OpenMethod::tripleCommand, std::nullopt, true, std::nullopt, true, false},
        {"triple ⌘ before keys may be watched", OpenMethod::tripleCommand, std::nullopt, false, std::nullopt, true,
         true},
        {"triple ⌘ with a stored shortcut", OpenMethod::tripleCommand, controlSpace, true, std::nullopt, true, false},
        {"shortcut", OpenMethod::shortcut, controlSpace, true, controlSpace, false, false},
        {"shortcut, none recorded", OpenMethod::shortcut, std::nullopt, true, std::nullopt, false, false},
    };
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings, permissions and data folder are new for each case, so no history or preference
        // carries over to the next row.
        MemorySettingsStore store;
        Preferences prefs(store, "/tmp");
        prefs.setOpenMethod(c.method);
        prefs.setShortcut(c.shortcut);
        FakePermissions probe;
        probe.trusted = c.trusted;
        // The factories below fill these pointers while the delegate owns the objects, so they are
        // valid just as long as launched lives.
        FakeHotKey* key = nullptr;
        FakeCommandTaps* taps = nullptr;
        AppDelegate launched(prefs,
                             {pasteboard, workspace, scheduler, probe, keystroke,
                              [&](std::function<void()> action) {
                                  auto made = std::make_unique<FakeHotKey>(std::move(action));
                                  key = made.get();
                                  return made;
                              },
                              [&](std::function<void()> action) {
                                  auto made = std::make_unique<FakeCommandTaps>(std::move(action));
                                  taps = made.get();
                                  return made;
                              },
                              [](HistoryModel& model, Preferences&, std::function<bool()> denied) {
                                  return std::make_unique<FakePanel>(model, std::move(denied));
                              },
                              notifier},
                             home / c.name);
        bool done = false;
        // Connected before the launch starts, so the signal cannot be missed.
        QObject::connect(&launched, &AppDelegate::launched, [&] { done = true; });
        launched.applicationDidFinishLaunching();
        ASSERT_TRUE(settle([&] { return done; }));
        // A stored shortcut alone registers nothing: in the third row the method is the triple
        // tap, and no hot key is expected.
        EXPECT_EQ(key->registered, c.registered);
        EXPECT_EQ(taps->installed, c.tapsInstalled);
        EXPECT_EQ(taps->waiting, c.waitingForTrust);
    }
}

TEST_F(AppDelegateTest, ChangedPreferencesReapplyTheTriggersOncePerTurn) {
    preferences.setOpenMethod(OpenMethod::tripleCommand);
    launch();
    ASSERT_TRUE(commandTaps->installed);
    ASSERT_FALSE(hotKey->isRegistered());

    // Two changes in one turn of the event loop: one pass, which sees both.
    preferences.setShortcut(controlSpace);
    preferences.setOpenMethod(OpenMethod::shortcut);
    EXPECT_FALSE(hotKey->isRegistered()) << "applied in the next turn, not while the setting is assigned";
    scheduler.runDue();
    EXPECT_EQ(hotKey->registered, controlSpace);
    // A single registration for two changes shows that they were gathered into one pass.
    EXPECT_EQ(hotKey->registrations, 1);
    EXPECT_FALSE(commandTaps->installed);

    preferences.setShortcut(optionV);
    scheduler.runDue();
    EXPECT_EQ(hotKey->registered, optionV);

    // Pausing is watched too; the triggers are applied again as they stand.
    preferences.setPaused(true);
    scheduler.runDue();
    // Registered for controlSpace, for optionV and now for the pause: a pass registers the hot key
    // again even when the shortcut is the same.
    EXPECT_EQ(hotKey->registrations, 3);

    preferences.setOpenMethod(OpenMethod::tripleCommand);
    scheduler.runDue();
    EXPECT_FALSE(hotKey->isRegistered()) << "the hot key is released with the open method";
    EXPECT_TRUE(commandTaps->installed);
    // Once at launch and once now, on the return from the shortcut method.
    EXPECT_EQ(commandTaps->installs, 2);

    // A pass while the monitor is installed leaves it as it is (install() would fail the test).
    preferences.setRetentionDays(14);
    scheduler.runDue();
    EXPECT_EQ(commandTaps->installs, 2);

    // Settings that play no part in the triggers or the upkeep run no pass.
    preferences.setOpenMethod(OpenMethod::shortcut);
    preferences.setOpenMethod(OpenMethod::tripleCommand);
    scheduler.runDue();
    // Taken after the pending pass has run, so a later rise could only come from the two settings
    // below.
    const int installs = commandTaps->installs;
    preferences.setPasteDirectly(false);
    preferences.setIgnoredApps({IgnoredApp{"org.example.Other", "Other"}});
    // Stopped by hand to make a pass visible: if one ran, it would install the taps again, since
    // the open method still asks for them.
    commandTaps->stop();
    scheduler.runDue();
    EXPECT_FALSE(commandTaps->installed) << "no pass for settings outside the upkeep";
    EXPECT_EQ(commandTaps->installs, installs);
}

TEST_F(AppDelegateTest, BothTriggersToggleThePanel) {
    preferences.setOpenMethod(OpenMethod::shortcut);
    preferences.setShortcut(controlSpace);
    launch();
    copy({textItem("listed")});
    hotKey->action();
    EXPECT_TRUE(panel->isOpen());
    // The list fills some time after the panel opens, but closing empties it at once, so the check
    // after the second press needs no wait.
    ASSERT_TRUE(settle([&] { return delegate.model()->items().size() == 1; }));
    hotKey->action();
    EXPECT_FALSE(panel->isOpen());
    EXPECT_TRUE(delegate.model()->items().empty()) << "closing empties the list";
    // The action is called on the fake directly, so it works here although the open method is the
    // shortcut.
    commandTaps->action();
    EXPECT_TRUE(panel->isOpen());
    commandTaps->action();
    EXPECT_FALSE(panel->isOpen());
}

} // namespace
} // namespace ostrel::test

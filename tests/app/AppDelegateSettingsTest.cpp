// What the delegate does for the settings window: clearing the history, holding the hot key while the
// recorder records, and the desktop's shortcuts in the checker.

#include "AppDelegateFixture.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Both shortcuts use the command and option modifiers and differ in the key, so the test can tell
// which one was registered last.
const Shortcut controlOptionK{40, Shortcut::command | Shortcut::option, "K"};
const Shortcut controlOptionJ{38, Shortcut::command | Shortcut::option, "J"};

TEST_F(AppDelegateTest, ClearingTheHistoryKeepsPinnedEntriesAndRefreshesTheStatistics) {
    launch();
    for (const char* text : {"first", "second", "kept"}) {
        copy({textItem(text)});
        // Each copy is waited for before the next one replaces it on the pasteboard.
        ASSERT_TRUE(settle([&] { return stored(text).has_value(); }));
    }
    // The loop has waited for this entry, so the optional holds a value.
    const ClipID kept = stored("kept")->id;
    bool pinned = false;
    delegate.store()->setPinned({kept}, true, nullptr, [&](StoreResult<void>) { pinned = true; });
    // Clearing spares pinned entries only, so the pin must be confirmed first.
    ASSERT_TRUE(settle([&] { return pinned; }));

    delegate.clearHistory();
    // Waits on the delegate's statistics, not on the store: the count has to fall from 3 to 1
    // without the test asking for a refresh.
    ASSERT_TRUE(settle([&] { return delegate.status().stats().itemCount == 1; }));
    EXPECT_EQ(delegate.status().stats().pinnedCount, 1);
    ASSERT_EQ(storedItems().size(), 1u);
    EXPECT_EQ(storedItems().front().title, "kept");
}

TEST_F(AppDelegateTest, TheHotKeyIsReleasedWhileHeldAndTakenAgainAsThePreferencesSay) {
    // Both preferences are set before launch, so the key is already registered when the launch
    // ends.
    preferences.setOpenMethod(OpenMethod::shortcut);
    preferences.setShortcut(controlOptionK);
    launch();
    ASSERT_EQ(hotKey->registered, controlOptionK);

    delegate.holdHotKey(true);
    EXPECT_FALSE(hotKey->isRegistered());
    // A new shortcut recorded meanwhile is not registered while the key is held ...
    preferences.setShortcut(controlOptionJ);
    // Delivers the change while the key is held. Without it the next check would pass merely
    // because the delegate had not heard of the new shortcut.
    scheduler.runDue();
    EXPECT_FALSE(hotKey->isRegistered());
    // ... but once it is let go.
    delegate.holdHotKey(false);
    // No scheduled call runs in between, so letting go registers the current preference within the
    // call itself.
    EXPECT_EQ(hotKey->registered, controlOptionJ);

    // Letting go with the gesture as the open method registers nothing.
    preferences.setOpenMethod(OpenMethod::tripleCommand);
    scheduler.runDue();
    delegate.holdHotKey(true);
    delegate.holdHotKey(false);
    EXPECT_FALSE(hotKey->isRegistered());
    // Holding and letting go concerns the hot key alone; the gesture stays installed.
    EXPECT_TRUE(commandTaps->installed);
}

TEST_F(AppDelegateTest, TheDesktopsShortcutsAreReservedInTheChecker) {
    const KeyCombo superJ(38, KeyModifiers::control());
    // A second delegate over the same fakes, with a folder of its own. It is never launched, so
    // the three factories can be null; its checker answers without them.
    AppDelegate withShortcuts(preferences,
                              AppDelegate::Platform{
                                  .pasteboard = pasteboard,
                                  .workspace = workspace,
                                  .scheduler = scheduler,
                                  .permissions = permissions,
                                  .keystroke = keystroke,
                                  .makeHotKey = nullptr,
                                  .makeCommandTaps = nullptr,
                                  .makePanel = nullptr,
                                  .notifier = notifier,
                                  .systemShortcuts = {{superJ, "a shortcut of your desktop"}},
                              },
                              home / "other");
    // The given name is placed in the message, between "Already used by" and the full stop.
    EXPECT_EQ(withShortcuts.status().shortcutChecker().check(superJ),
              ShortcutVerdict::blocked("Already used by a shortcut of your desktop."));
    EXPECT_EQ(delegate.status().shortcutChecker().check(superJ).kind, ShortcutVerdict::Kind::warning)
        << "without them, Super with a key is only a warning";
}

} // namespace
} // namespace ostrel::test

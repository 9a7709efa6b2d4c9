/*
 * Launches the delegate on a temporary home folder and follows what the user would meet: alerts,
 * notifications, stored history entries or a quit. Each fixture test starts the launch itself,
 * directly or through launch(), then makes copies or breaks the data folder, and uses settle() to
 * wait for results that arrive later. The scheduler, notifier, launcher and pasteboard are the
 * fixture's, so time passes and processes end when a test says so. The order of steps matters:
 * what blocks the history at launch has to be in place before the launch begins.
 */
#include "AppDelegateFixture.h"
#include "CaptureLog.h"
#include "capture/HistoryCaptureRules.h"
#include "clip/PasteboardType.h"
#include "clip/SQLiteDatabase.h"
#include "process/CachePurge.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel::test {
namespace {

namespace PT = PasteboardType;

TEST_F(AppDelegateTest, AHistoryThatCannotOpenGivesTheAlertAndQuits) {
    // The history belongs at data/Ostrel/history.sqlite under home, so a regular file named data
    // keeps the folders from being made. The system's own reason, "Not a directory", has to reach
    // the alert's text.
    std::ofstream(home / "data") << "a file where the data folder's parent should be";
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(settle([&] { return terminated > 0; }));
    // An ASSERT, because the lines below index alerts[0]. By the time the quit is seen, the alert
    // must already have been given.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "Ostrel could not open its history");
    EXPECT_TRUE(alerts[0].second.contains("Not a directory")) << alerts[0].second.toStdString();
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(delegate.monitor().isStarted()) << "no capture after a failed launch";
    EXPECT_EQ(delegate.panel(), nullptr);
    EXPECT_EQ(hotKey, nullptr) << "no open trigger after a failed launch";
    EXPECT_EQ(commandTaps, nullptr);
}

TEST_F(AppDelegateTest, CapturedCopiesAreStoredWithTheirSource) {
    // Copied before launch() so that the monitor finds the clipboard already filled. The single
    // capture request counted at the end must then belong to the later copy.
    pasteboard.copy({textItem("on the clipboard before launch")});
    launch();
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(delegate.monitor().isStarted());
    EXPECT_TRUE(std::filesystem::exists(home / "data/Ostrel/history.sqlite"));

    copy({textItem("copied after launch")});
    // Storing finishes some time after the copy, so the test waits for the entry to appear instead
    // of reading the history straight away.
    ASSERT_TRUE(settle([&] { return storedItems().size() == 1; }));
    const ClipItem item = storedItems().front();
    EXPECT_EQ(item.title, "copied after launch");
    EXPECT_EQ(item.source, (SourceApp{"org.example.Editor", "Editor"}));

    EXPECT_EQ(pasteboard.captureRequests().size(), 1u) << "the copy at launch was never read";
}

TEST_F(AppDelegateTest, ACorruptHistoryIsNamedInTheAlertWithTheWayOut) {
    std::filesystem::create_directories(dataFolder());
    // An ofstream makes no folders, hence the call before it. The 8192 bytes of x lack SQLite's
    // file header, which SQLite reports as "file is not a database".
    std::ofstream(dataFolder() / "history.sqlite") << std::string(8192, 'x');
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(settle([&] { return terminated > 0; }));
    ASSERT_EQ(alerts.size(), 1u);
    const QString text = alerts[0].second;
    EXPECT_TRUE(text.contains("file is not a database")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString((dataFolder() / "history.sqlite").string()))) << text.toStdString();
    EXPECT_TRUE(text.contains("Move that file somewhere else")) << text.toStdString();
}

TEST_F(AppDelegateTest, AHistoryOfANewerBuildIsRefusedWithTheAlertNamingFileAndVersion) {
    std::filesystem::create_directories(dataFolder());
    {
        SQLiteDatabase db((dataFolder() / "history.sqlite").string());
        db.execute("CREATE TABLE items (id INTEGER PRIMARY KEY, other TEXT); PRAGMA user_version = 9;");
    }
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(settle([&] { return terminated > 0; }));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "Ostrel could not open its history");
    const QString text = alerts[0].second;
    EXPECT_TRUE(text.contains("newer version of Ostrel: its version is 9")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString((dataFolder() / "history.sqlite").string()))) << text.toStdString();
    EXPECT_FALSE(delegate.model()) << "nothing of the history is built";
}

TEST_F(AppDelegateTest, ACopyThatCannotBeSavedIsToldOnceAnHourAndTheNextGoodOneIsKept) {
    launch();
    // The blob folder's place taken by a file: large representations cannot be written.
    std::filesystem::remove_all(dataFolder() / "blobs");
    std::ofstream(dataFolder() / "blobs") << "in the way";
    // Builds one item in two representations: the plain text carries the title that stored() looks
    // for, and the RTF is one byte over ClipStore::inlineLimit, just enough to need a file in the
    // blob folder.
    const auto large = [](std::string_view title) {
        return ClipPasteboardItem{ClipRepresentation{std::string(PT::plainText), toBytes(title)},
                                  ClipRepresentation{std::string(PT::rtf), Bytes(ClipStore::inlineLimit + 1, 'r')}};
    };
    copy({large("first lost copy")});
    ASSERT_TRUE(settle([&] { return notifier.shown.size() == 1; }));
    EXPECT_EQ(notifier.shown[0].first, "Ostrel could not save a copy");
    copy({large("second lost copy")});
    // A short text needs no blob file, so it can be saved while the folder is blocked. Copied
    // last, it serves as a fence: once it is stored, the second lost copy has had its turn, and
    // the count of notices below means something.
    copy({textItem("marker")});
    ASSERT_TRUE(settle([&] { return stored("marker").has_value(); }));
    EXPECT_EQ(notifier.shown.size(), 1u) << "the same failure again within the hour is only logged";
    // The title would have fitted in the database, but a copy is not kept without its large
    // representation.
    EXPECT_FALSE(stored("first lost copy"));
    EXPECT_FALSE(stored("second lost copy"));

    // Moving the clock by exactly the quiet period is enough for the same failure to be told
    // again.
    scheduler.advance(FailureNotices::quietPeriod);
    copy({large("a lost copy an hour later")});
    ASSERT_TRUE(settle([&] { return notifier.shown.size() == 2; }));

    // The folder itself was removed earlier, so after this nothing stands at that path. Saving the
    // next large copy has to make the folder again.
    std::filesystem::remove(dataFolder() / "blobs");
    copy({large("kept again")});
    ASSERT_TRUE(settle([&] { return stored("kept again").has_value(); }));
    EXPECT_EQ(notifier.shown.size(), 2u);
}

// A backup tool or the sqlite3 shell holds the history's write lock as the program starts, with an
// entry left in the trash for opening to delete; it lets go once the program says it waits.
TEST_F(AppDelegateTest, AHistoryLockedByAnotherProgramAtLaunchOpensOnceTheLockGoes) {
    {
        // This store goes out of scope before the lock is taken, so it can neither block the other
        // program nor be blocked by it.
        ClipStore previousRun(dataFolder());
        const InsertResult trashed = previousRun.insert(ClipSnapshot{{textItem("in the trash")}}, std::nullopt, Date{});
        previousRun.trash({trashed.id}, std::nullopt);
    }
    SQLiteDatabase otherProgram((dataFolder() / "history.sqlite").string());
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // write and leave the launch unhindered.
    otherProgram.execute("BEGIN IMMEDIATE");
    const CaptureLog log;
    delegate.applicationDidFinishLaunching();
    // The second condition ends the wait early if the launch gives up, and the checks after the
    // rollback then show that it quit.
    ASSERT_TRUE(settle([&] { return log.says("another program holds the history's lock") || terminated > 0; }));
    otherProgram.execute("ROLLBACK");

    ASSERT_TRUE(settle([&] { return delegate.monitor().isStarted() || terminated > 0; }));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(storedItems().empty()) << "the trash is emptied";
}

TEST_F(AppDelegateTest, ACopyMadeWhileAnotherProgramHoldsTheLockIsStoredOnceTheLockGoes) {
    launch();
    const std::size_t notices = notifier.shown.size();
    SQLiteDatabase otherProgram((dataFolder() / "history.sqlite").string());
    otherProgram.execute("BEGIN IMMEDIATE");
    const CaptureLog log;
    copy({textItem("copied under a lock")});
    // Waiting for the log line proves that the write met the lock before the lock is released.
    // Without it the copy might be stored after the rollback and test nothing.
    ASSERT_TRUE(settle([&] { return log.says("another program holds the history's lock"); }));
    otherProgram.execute("ROLLBACK");

    ASSERT_TRUE(settle([&] { return stored("copied under a lock").has_value(); }));
    EXPECT_EQ(notifier.shown.size(), notices) << "nothing was lost, so nothing is told";
}

TEST_F(AppDelegateTest, PreferencesApplyToTheNextCopy) {
    launch();
    preferences.setIgnoredApps({IgnoredApp{"org.example.Editor", "Editor"}});
    copy({textItem("from an app ignored after launch")});
    // The list is emptied first, so the next copy can be turned away by the pause alone.
    preferences.setIgnoredApps({});
    preferences.setPaused(true);
    copy({textItem("while paused")});
    preferences.setPaused(false);
    copy({textItem("the one that counts")});
    // The last copy is the fence for the two before it: if either had been captured, it would show
    // up as an extra or a different entry.
    ASSERT_TRUE(settle([&] { return !storedItems().empty(); }));
    const auto items = storedItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "the one that counts");
}

TEST(HistoryCaptureRulesTest, IgnoresTheUsersAppsAndThePasswordManagersUnderEveryName) {
    MemorySettingsStore settings;
    Preferences preferences(settings, "/tmp");
    preferences.setIgnoredApps({IgnoredApp{"org.example.Mine", "Mine"}});
    const CaptureRules rules = historyCaptureRules(preferences);
    // 50 MiB: 50 × 1024 × 1024 = 52,428,800 bytes.
    EXPECT_EQ(rules.maxRepresentationBytes, 52'428'800);
    // The ids are looked up as exact strings, so one program appears in several spellings, such as
    // KeePassXC with and without its prefix and in lower case.
    for (const char* id : {"org.example.Mine", "org.keepassxc.KeePassXC", "KeePassXC", "org.keepassxc.keepassxc",
                           "com.bitwarden.desktop", "bitwarden", "1password", "org.gnome.seahorse.Application"}) {
        EXPECT_TRUE(rules.ignoredBundleIDs.contains(id)) << id;
    }
    EXPECT_FALSE(rules.ignoredBundleIDs.contains("org.example.Editor"));
}

TEST_F(AppDelegateTest, AFailedCachePurgeIsANotificationThatSaysWhy) {
    launch();
    notifier.shown.clear();
    // The process fails to start, and the notification is there as soon as the call returns, so no
    // settle() is needed.
    launcher.starts = false;
    delegate.memory()->freeCachedMemory();
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first, "Ostrel could not free cached memory");
    EXPECT_EQ(notifier.shown[0].second.toStdString(), CachePurge::notStarted());

    launcher.starts = true;
    delegate.memory()->freeCachedMemory();
    // Exit code 126 is taken as the user dismissing the password prompt and stays silent. Code 127
    // with the error below is a refusal, and is told in plain words instead of the raw output.
    launcher.exit({126, false, ""});
    EXPECT_EQ(notifier.shown.size(), 1u) << "a dismissed prompt is the user's own answer";
    delegate.memory()->freeCachedMemory();
    launcher.exit({127, false, "Error executing command as another user: Not authorized\n"});
    ASSERT_EQ(notifier.shown.size(), 2u);
    EXPECT_EQ(notifier.shown[1].second, "The password was not accepted, or this account may not do it.");
}

} // namespace
} // namespace ostrel::test

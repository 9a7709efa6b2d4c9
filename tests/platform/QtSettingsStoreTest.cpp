/*
 * Checks how preferences are kept and read back, from the typed Preferences down to the file. The
 * fixture's tests run QtSettingsStore on a configuration file in a temporary folder, written by
 * the program or by hand. The remaining tests cover LaunchArgumentSettings, which lays command
 * line values over another store: reads see the argument first, writes go through to the store
 * below.
 */
#include "settings/LaunchArgumentSettings.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"
#include "settings/QtSettingsStore.h"

#include "base/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel {
namespace {

using Key = Preferences::Key;

class QtSettingsStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir.path() + "/Ostrel/Ostrel.conf"; }

    // Creates the folder first, because QFile makes no missing folders. An ASSERT returns only
    // from this helper, so a failed open marks the test as failed but does not stop it.
    void writeFile(const QByteArray& text) {
        QDir().mkpath(dir.path() + "/Ostrel");
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A file that can't be opened reads as empty, which makes a contains() check fail instead of
    // crashing.
    QByteArray readFile() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

// Values with commas are included on purpose, since the INI format uses a comma to separate the
// items of a list.
TEST_F(QtSettingsStoreTest, PreferencesSurviveTheFileAndEachWriteIsOnDiskAtOnce) {
    const Shortcut shortcut{40, Shortcut::control | Shortcut::option, "K"};
    QtSettingsStore store(path());
    {
        Preferences prefs(store, "/downloads");
        prefs.setOpenMethod(OpenMethod::shortcut);
        prefs.setShortcut(shortcut);
        // Not one of the periods that can be kept: it reads back as 30 below.
        prefs.setRetentionDays(45);
        prefs.setPasteDirectly(false);
        prefs.setPaused(true);
        prefs.setIgnoredApps({{"org.keepassxc.KeePassXC", "KeePassXC"}, {"b", "Name, with comma"}});
        prefs.setConverterFolder("/data/My, Folder");
        EXPECT_TRUE(prefs.setSvgScale(4));
        // On disk before anything is destroyed: a crash right now loses nothing.
        EXPECT_TRUE(readFile().contains("isPaused=true")) << readFile().toStdString();
        EXPECT_TRUE(store.lastWriteSucceeded());
    }
    // A second store on the same path, with fresh Preferences, so that no value comes from the
    // object that set it.
    QtSettingsStore reopened(path());
    const Preferences again(reopened, "/downloads");
    EXPECT_EQ(again.openMethod(), OpenMethod::shortcut);
    EXPECT_EQ(again.shortcut(), shortcut);
    EXPECT_EQ(again.retentionDays(), 30);
    EXPECT_FALSE(again.pasteDirectly());
    EXPECT_TRUE(again.isPaused());
    EXPECT_EQ(again.ignoredApps(),
              (std::vector<IgnoredApp>{{"org.keepassxc.KeePassXC", "KeePassXC"}, {"b", "Name, with comma"}}));
    EXPECT_EQ(again.converterFolder(), std::filesystem::path("/data/My, Folder"));
    EXPECT_EQ(again.svgScale(), 4);
}

TEST_F(QtSettingsStoreTest, ReadsAHandWrittenFileByTheRules) {
    // Each line tests one rule for text that a person may type: numbers out of range, several
    // spellings of true, unknown names, and a comma without quotes.
    writeFile("[General]\n"
              "retentionDays=-4\n"
              "pasteDirectly=yes\n"
              "isPaused=TRUE\n"
              "welcomed=1\n"
              "svgScale=4\n"
              "converterQuality=Best\n"
              "openMethod=shortcut\n"
              "keyboardShortcut={\"keyCode\":40,\"modifiers\":6144,\"key\":\"K\"}\n"
              "converterFolder=/data/a, b\n");
    QtSettingsStore store(path());
    const Preferences prefs(store, "/downloads");
    // A negative number of days does not pass through; it reads as 7.
    EXPECT_EQ(prefs.retentionDays(), 7);
    EXPECT_TRUE(prefs.pasteDirectly()) << "\"yes\" is not a truth value";
    // Upper case counts as true here, and so does 1 for welcomed, whereas "yes" left the setting
    // at its default.
    EXPECT_TRUE(prefs.isPaused());
    EXPECT_TRUE(prefs.welcomed());
    EXPECT_EQ(prefs.svgScale(), 4);
    // "Best" is not taken as a quality, so the setting reads as "good".
    EXPECT_EQ(prefs.converterQuality(), "good");
    EXPECT_EQ(prefs.openMethod(), OpenMethod::shortcut);
    EXPECT_FALSE(prefs.shortcut()) << "a shortcut is stored as data, not as text";
    // Qt's INI reader splits an unquoted value at the comma into a list; the path must still come
    // back in one piece, space included.
    EXPECT_EQ(prefs.converterFolder(), std::filesystem::path("/data/a, b"));
}

TEST_F(QtSettingsStoreTest, DefaultPathFollowsXdgConfigHome) {
    {
        // The inner block ends this setting before the next one is made, so the two don't overlap.
        const ScopedEnv env("XDG_CONFIG_HOME", "/tmp/ostrel-config");
        EXPECT_EQ(QtSettingsStore::defaultFilePath(), "/tmp/ostrel-config/Ostrel/Ostrel.conf");
    }
    const ScopedEnv env("XDG_CONFIG_HOME", "relative/path");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and the path falls back to
    // .config in the home folder.
    EXPECT_EQ(QtSettingsStore::defaultFilePath(), QDir::homePath() + "/.config/Ostrel/Ostrel.conf");
}

TEST(LaunchArgumentSettingsTest, ParsesPairs) {
    // A name has one dash and takes the next word as its value, even one that begins with a dash,
    // such as -5. Plain words and --verbose are passed over, and -dangling has no value left to
    // take.
    const auto pairs = LaunchArgumentSettings::parse(
        {"ostrel", "file.png", "-retentionDays", "3", "--verbose", "-isPaused", "true", "-keyboardShortcut",
         "<7b 7d>", "-converterFolder", "<not hex>", "-retentionDays", "-5", "-dangling"});
    // The later -retentionDays wins over the 3. Hex in angle brackets becomes bytes, 7b 7d being
    // the two braces, while brackets around anything else stay text.
    const std::map<std::string, SettingValue> expected{
        {"retentionDays", std::string("-5")},
        {"isPaused", std::string("true")},
        {"keyboardShortcut", toBytes("{}")},
        {"converterFolder", std::string("<not hex>")},
    };
    EXPECT_EQ(pairs, expected);
}

TEST(LaunchArgumentSettingsTest, ArgumentsWinForReadingAndWritesGoToTheStore) {
    // isPaused is in the store only, openMethod in the arguments only, and retentionDays in both,
    // so each way of finding a value is covered.
    MemorySettingsStore base({{Key::retentionDays, std::int64_t{14}}, {Key::isPaused, true}});
    LaunchArgumentSettings settings(base, {"ostrel", "-retentionDays", "3", "-openMethod", "shortcut"});
    {
        Preferences prefs(settings, "/downloads");
        // The argument is the text "3" and the store holds the number 14; Preferences takes the
        // argument and reads it as a number.
        EXPECT_EQ(prefs.retentionDays(), 3);
        EXPECT_TRUE(prefs.isPaused());
        EXPECT_EQ(prefs.openMethod(), OpenMethod::shortcut);
        prefs.setRetentionDays(1);
        prefs.setShortcut(std::nullopt);
    }
    // The write of 1 reached the store below and replaced the 14.
    EXPECT_EQ(base.value(Key::retentionDays), SettingValue(std::int64_t{1}));
    // Saving other settings must not carry an argument into the store, or a choice made for one
    // launch would last.
    EXPECT_FALSE(base.value(Key::openMethod));
    // The argument still hides the stored 1 after the write, and stays the text it was given as.
    EXPECT_EQ(settings.value(Key::retentionDays), SettingValue(std::string("3")));
}

} // namespace
} // namespace ostrel

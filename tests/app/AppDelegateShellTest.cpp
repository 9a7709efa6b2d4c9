// The launch's order, the welcome at the first launch, and the delegate's small actions: the settings
// window, pausing, becoming active, and copying converted files.
#include "AppDelegateFixture.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <fstream>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using Events = std::vector<std::string>;

// One way the application can start: what is stored beforehand, whether the memory preview is on,
// and whether the welcome should open.
struct FirstLaunchCase {
    const char* what;
    AppDelegateTest::Seed seed;
    bool memoryPreview;
    bool welcomes;
};

// GoogleTest finds this by overload and prints the case's name in failures instead of its bytes.
void PrintTo(const FirstLaunchCase& c, std::ostream* out) { *out << c.what; }

class AppDelegateFirstLaunchTest : public AppDelegateTest, public ::testing::WithParamInterface<FirstLaunchCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already be
    // used to seed the settings here.
    AppDelegateFirstLaunchTest() : AppDelegateTest(GetParam().seed, PreviewOptions{.memory = GetParam().memoryPreview}) {}
};

TEST_P(AppDelegateFirstLaunchTest, TheLaunchBuildsInOrderAndWelcomesOnlyAtTheFirstLaunch) {
    const FirstLaunchCase& c = GetParam();
    // Read before the launch, because the launch may set it.
    const bool welcomedBefore = preferences.welcomed();
    launch();
    // The parts are logged when they are made, so this list is the order of construction. A part
    // that needs an earlier one breaks if they swap places.
    Events expected{"panel", "settings", "welcome", "hot key", "command taps", "tray", "converter", "memory view"};
    if (c.memoryPreview) expected.push_back("memory view"); // in the preview's window, in the welcome's place
    // The suffix shows that the preference was already set when the window opened, not afterwards.
    if (c.welcomes) expected.push_back("welcome shown, welcomed");
    expected.push_back("launched");
    EXPECT_EQ(events, expected);

    const auto& writes = settings.writes();
    // The value alone would not do: for "welcomed before" it is true from the start, and the
    // launch must still not write it again.
    const bool wroteWelcomed = std::find(writes.begin(), writes.end(), "welcomed") != writes.end();
    EXPECT_EQ(wroteWelcomed, c.welcomes) << "\"welcomed\" is written exactly when the welcome opens";
    EXPECT_EQ(preferences.welcomed(), welcomedBefore || c.welcomes);
    if (c.welcomes) {
        EXPECT_EQ(settings.value("welcomed"), SettingValue(true));
    }
}

// A stored "askedAccessibility" counts as an earlier launch even without "welcomed". The memory
// preview starts from empty settings and still does not welcome, so a later ordinary launch can.
INSTANTIATE_TEST_SUITE_P(
    Launches, AppDelegateFirstLaunchTest,
    ::testing::Values(FirstLaunchCase{"the first launch", {}, false, true},
                      FirstLaunchCase{"welcomed before", {{"welcomed", true}}, false, false},
                      FirstLaunchCase{"asked for access by an older version", {{"askedAccessibility", true}}, false, false},
                      FirstLaunchCase{"the memory preview", {}, true, false}),
    [](const ::testing::TestParamInfo<FirstLaunchCase>& launch) {
        std::string name;
        for (const char* c = launch.param.what; *c; ++c) {
            // GoogleTest test names may not contain spaces, so "the first launch" becomes
            // "thefirstlaunch"; the names must still differ afterwards. The cast is needed because
            // isalnum is undefined for negative characters.
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        }
        return name;
    });

TEST_F(AppDelegateTest, TheSettingsShowAtOnceWithPermissionsReadAfreshAndTheCountsFollow) {
    launch();
    copy({textItem("one")});
    copy({textItem("two")});
    ASSERT_TRUE(settle([&] { return stored("two").has_value(); }));
    // Drops what the launch logged, so the later comparisons see only windows shown by this test.
    events.clear();
    // Changes the fake alone; the delegate keeps the reading from launch until something makes it
    // read again.
    permissions.trusted = false;
    EXPECT_TRUE(delegate.status().accessibilityGranted()) << "read at launch";

    delegate.showSettings();
    // Nothing has run the event loop since the call, so the window cannot have waited for an
    // answer from the store.
    EXPECT_EQ(events, Events{"settings shown"}) << "without waiting for the counts";
    EXPECT_FALSE(delegate.status().accessibilityGranted());
    EXPECT_TRUE(settle([&] { return delegate.status().stats().itemCount == 2; }));

    // The history panel's settings command and the settings' welcome row.
    permissions.trusted = true;
    // The delegate gave the panel this callback during launch. It is checked first because calling
    // an empty std::function throws.
    ASSERT_TRUE(panel->openSettings);
    panel->openSettings();
    EXPECT_TRUE(delegate.status().accessibilityGranted());
    // The welcome opens again on request although "welcomed" is set; the preference only governs
    // the launch.
    delegate.showWelcome();
    EXPECT_EQ(events, (Events{"settings shown", "settings shown", "welcome shown, welcomed"}));
}

TEST_F(AppDelegateTest, PausingStopsRecordingAndBecomingActiveRereadsThePermissions) {
    launch();
    delegate.togglePause();
    EXPECT_TRUE(preferences.isPaused());
    EXPECT_EQ(settings.value("isPaused"), SettingValue(true));
    copy({textItem("while paused")});
    delegate.togglePause();
    EXPECT_FALSE(preferences.isPaused());
    copy({textItem("after")});
    // The later copy serves as a marker: once it is stored, a recorded earlier one would be there
    // too, so its absence below is not just a matter of waiting.
    ASSERT_TRUE(settle([&] { return stored("after").has_value(); }));
    EXPECT_FALSE(stored("while paused"));

    permissions.trusted = false;
    permissions.access = ClipboardAccess::alwaysDeny;
    // Still the old reading, which proves that the change below comes from becoming active.
    EXPECT_TRUE(delegate.status().accessibilityGranted());
    delegate.applicationDidBecomeActive();
    EXPECT_FALSE(delegate.status().accessibilityGranted());
    EXPECT_EQ(delegate.status().clipboardAccess(), ClipboardAccess::alwaysDeny);
}

TEST_F(AppDelegateTest, ConvertedFilesGoOnTheClipboardAndIntoTheHistoryOnceUnlessPaused) {
    launch();
    const auto a = home / "a.txt";
    // The space in the name makes the encoding visible: the address has to end in "b%20c.txt".
    const auto b = home / "b c.txt";
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    // Paused comes first, while the history is still empty, so a count of 0 shows that nothing was
    // recorded. The second round then has to add exactly one entry.
    for (const bool paused : {true, false}) {
        preferences.setPaused(paused);
        const int writes = pasteboard.writeCount();
        delegate.copyConverted({a, b});
        // Both files go out in a single write, and pausing does not hold it back; only the
        // recording stops.
        EXPECT_EQ(pasteboard.writeCount(), writes + 1) << "paused " << paused;
        ASSERT_EQ(pasteboard.content().size(), 2u) << "one item a file";
        EXPECT_EQ(pasteboard.content()[0].front().type, "public.file-url");
        EXPECT_EQ(toString(pasteboard.content()[1].front().data), QUrl::fromLocalFile(b.c_str()).toString(QUrl::FullyEncoded).toStdString());
        drainStore();
        EXPECT_EQ(storedItems().size(), paused ? 0u : 1u) << "paused " << paused;
    }
    const ClipItem converted = storedItems().front();
    EXPECT_EQ(converted.source, (SourceApp{"org.ostrel.Ostrel", "Ostrel"}));
    // One copy means the delegate's own write was not recorded a second time as if another
    // application had copied. Both files share the one entry.
    EXPECT_EQ(converted.copyCount, 1);
    EXPECT_EQ(converted.fileCount, 2);
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

// The events are the whole log expected after the launch, so a part made needlessly fails the case
// as well.
struct PreviewLaunchCase {
    const char* what;
    PreviewOptions options;
    Events events;
};

void PrintTo(const PreviewLaunchCase& c, std::ostream* out) { *out << c.what; }

class AppDelegatePreviewLaunchTest : public AppDelegateTest, public ::testing::WithParamInterface<PreviewLaunchCase> {
protected:
    // Nothing is stored beforehand, so an ordinary launch would welcome here; the test can
    // therefore tell that the preview kept it from doing so.
    AppDelegatePreviewLaunchTest() : AppDelegateTest(Seed{}, GetParam().options) {}
};

TEST_P(AppDelegatePreviewLaunchTest, TheConverterPreviewTakesThePlaceOfTheLaunch) {
    // Calls the delegate directly, because launch() would wait for the `launched` signal and add
    // it to the log. One round of events and due calls takes the place of that wait.
    delegate.applicationDidFinishLaunching();
    QCoreApplication::processEvents();
    scheduler.runDue();
    EXPECT_EQ(events, GetParam().events);
    EXPECT_EQ(delegate.store(), nullptr) << "no history is opened";
    EXPECT_FALSE(preferences.welcomed());
    delegate.showSettings(); // from outside: only a window the preview made shows
    // There is no store at this point, so clearing has to cope with a null one and leave the log
    // unchanged.
    delegate.clearHistory();
    delegate.showWelcome();
    // Only the last entry is compared in this case, since showing the window again can lengthen
    // the log.
    if (GetParam().options.settings) {
        EXPECT_EQ(events.back(), "settings shown");
    } else {
        EXPECT_EQ(events, GetParam().events);
    }
}

// The names are used as test names unchanged, so they hold letters only. The last case names a
// file and a format while the fixture's registry has no converters; asking to run must then add no
// event to those of the plain preview.
INSTANTIATE_TEST_SUITE_P(
    Previews, AppDelegatePreviewLaunchTest,
    ::testing::Values(PreviewLaunchCase{"converter", {.converter = true}, {"converter", "memory view"}},
                      PreviewLaunchCase{"converterWithSettings",
                                        {.converter = true, .settings = true},
                                        {"converter", "memory view", "settings", "settings shown"}},
                      PreviewLaunchCase{"converterWithFilesItCannotTake",
                                        {.converter = true, .files = "notes.xyz", .choose = "PNG", .run = true},
                                        {"converter", "memory view"}}),
    [](const ::testing::TestParamInfo<PreviewLaunchCase>& launch) { return std::string(launch.param.what); });

} // namespace
} // namespace ostrel::test

#include "AppDelegate.h"

#include "FakePasteboard.h"
#include "FakeWorkspace.h"
#include "HistoryCaptureRules.h"
#include "TemporaryDirectory.h"
#include "TestApplication.h"
#include "clip/PasteboardType.h"
#include "settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace PT = PasteboardType;

bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

ClipPasteboardItem text(std::string_view plain) {
    return {ClipRepresentation{std::string(PT::plainText), toBytes(plain)}};
}

class AppDelegateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::testApplication(); }

    AppDelegateTest() {
        delegate.showAlert = [this](const QString& message, const QString& informative) {
            alerts.emplace_back(message, informative);
        };
        delegate.terminate = [this] { ++terminated; };
        workspace.front = AppIdentity{"org.example.Editor", "Editor", std::nullopt};
    }

    // Launches and waits until the launch has run to its end.
    void launch() {
        bool launched = false;
        QObject::connect(&delegate, &AppDelegate::launched, [&] { launched = true; });
        delegate.applicationDidFinishLaunching();
        ASSERT_TRUE(waitUntil([&] { return launched; }));
    }

    // Another application copies and the monitor's timer fires.
    void copy(std::vector<ClipPasteboardItem> items) {
        pasteboard.copy(std::move(items));
        delegate.monitor().poll();
    }

    std::vector<ClipItem> storedItems() {
        std::optional<std::vector<ClipItem>> items;
        delegate.store()->items("", ClipFilter::all, 100, nullptr,
                                [&](StoreResult<std::vector<ClipItem>> result) { items = result.value(); });
        EXPECT_TRUE(waitUntil([&] { return items.has_value(); }));
        return items.value_or(std::vector<ClipItem>{});
    }

    test::TemporaryDirectory home;
    MemorySettingsStore settings;
    Preferences preferences{settings, home / "Downloads"};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    std::vector<std::string> extracted;
    AppDelegate delegate{preferences,
                         {pasteboard, workspace,
                          [this](std::string_view type, const Bytes&) -> std::optional<std::string> {
                              extracted.emplace_back(type);
                              return std::nullopt;
                          }},
                         home / "data/Ostrel"};
    std::vector<std::pair<QString, QString>> alerts;
    int terminated = 0;
};

TEST_F(AppDelegateTest, AHistoryThatCannotOpenGivesTheAlertAndQuits) {
    std::ofstream(home / "data") << "a file where the data folder's parent should be";
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return terminated > 0; }));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "Ostrel could not open its history");
    EXPECT_TRUE(alerts[0].second.contains("Not a directory")) << alerts[0].second.toStdString();
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(delegate.monitor().isStarted()) << "no capture after a failed launch";
}

TEST_F(AppDelegateTest, CapturedCopiesAreStoredWithTheirSource) {
    pasteboard.copy({text("on the clipboard before launch")});
    launch();
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(delegate.monitor().isStarted());
    EXPECT_TRUE(std::filesystem::exists(home / "data/Ostrel/history.sqlite"));

    copy({text("copied after launch")});
    ASSERT_TRUE(waitUntil([&] { return storedItems().size() == 1; }));
    const ClipItem item = storedItems().front();
    EXPECT_EQ(item.title, "copied after launch");
    EXPECT_EQ(item.source, (SourceApp{"org.example.Editor", "Editor"}));

    copy({{ClipRepresentation{std::string(PT::html), toBytes("<p>x</p>")}}});
    EXPECT_EQ(extracted, std::vector<std::string>{std::string(PT::html)}) << "the platform's extraction is wired in";
}

TEST_F(AppDelegateTest, PreferencesApplyToTheNextCopy) {
    launch();
    preferences.setIgnoredApps({IgnoredApp{"org.example.Editor", "Editor"}});
    copy({text("from an app ignored after launch")});
    preferences.setIgnoredApps({});
    preferences.setPaused(true);
    copy({text("while paused")});
    preferences.setPaused(false);
    copy({text("the one that counts")});
    ASSERT_TRUE(waitUntil([&] { return !storedItems().empty(); }));
    const auto items = storedItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "the one that counts");
}

TEST(HistoryCaptureRulesTest, IgnoresTheUsersAppsAndThePasswordManagersUnderEveryName) {
    MemorySettingsStore settings;
    Preferences preferences(settings, "/tmp");
    preferences.setIgnoredApps({IgnoredApp{"org.example.Mine", "Mine"}});
    const CaptureRules rules = historyCaptureRules(preferences);
    EXPECT_EQ(rules.maxRepresentationBytes, 52'428'800);
    for (const char* id : {"org.example.Mine", "org.keepassxc.KeePassXC", "KeePassXC", "org.keepassxc.keepassxc",
                           "com.bitwarden.desktop", "bitwarden", "1password", "org.gnome.seahorse.Application"}) {
        EXPECT_TRUE(rules.ignoredBundleIDs.contains(id)) << id;
    }
    EXPECT_FALSE(rules.ignoredBundleIDs.contains("org.example.Editor"));
}

} // namespace
} // namespace ostrel

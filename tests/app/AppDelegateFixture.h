#pragma once

// The application delegate over a real history in a temporary folder, with the desktop played by
// fakes: the clipboard, the front application, the permissions, the paste keystroke, the two open
// triggers and the history panel. Time moves only when a test moves it.

#include "AppDelegate.h"
#include "FakeApplicationControl.h"
#include "FakeDesktopServices.h"
#include "FakeMemoryReadings.h"
#include "FakePanelDesktop.h"
#include "FakeProcessLauncher.h"
#include "FakeTrayIcon.h"
#include "FakeFileThumbnailer.h"
#include "RegistryConversionService.h"
#include "FakeIconSource.h"
#include "FakeNotifier.h"
#include "FakePermissions.h"
#include "FakePasteboard.h"
#include "FakeWorkspace.h"
#include "ManualScheduler.h"
#include "TemporaryDirectory.h"
#include "converter/ConverterModel.h"
#include "memory/MemoryModel.h"
#include "memory/MemoryView.h"
#include "registry/ConverterRegistry.h"
#include "settings/MemorySettingsStore.h"
#include "status/MemoryPanelController.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::test {

struct FakeKeystroke final : PasteKeystroke {
    void send() override { ++sent; }
    int sent = 0;
};

struct FakeHotKey final : ShortcutTrigger {
    explicit FakeHotKey(std::function<void()> run) : action(std::move(run)) {}
    bool registerShortcut(const Shortcut& shortcut) override {
        ++registrations;
        registered = refuse ? std::nullopt : std::optional(shortcut);
        return !refuse;
    }
    void unregister() override { registered.reset(); }
    bool isRegistered() const override { return registered.has_value(); }

    std::function<void()> action;
    std::optional<Shortcut> registered;
    int registrations = 0;
    bool refuse = false;
};

struct FakeCommandTaps final : GestureTrigger {
    explicit FakeCommandTaps(std::function<void()> run) : action(std::move(run)) {}
    void install() override {
        EXPECT_FALSE(installed) << "installed twice";
        installed = true;
        ++installs;
    }
    void waitForTrust() override { waiting = true; }
    void stop() override {
        installed = false;
        waiting = false;
    }
    bool isInstalled() const override { return installed; }

    std::function<void()> action;
    bool installed = false;
    bool waiting = false;
    int installs = 0;
};

// Opens and closes as the real panel does as far as the model sees it.
struct FakePanel final : HistoryPanelControl {
    FakePanel(HistoryModel& history, std::function<bool()> denied)
        : model(history), accessDenied(std::move(denied)) {}
    void open() override {
        if (shown) return;
        model.panelWillOpen();
        shown = true;
    }
    void close() override {
        if (!shown) return;
        shown = false;
        model.panelDidClose();
    }
    bool isOpen() const override { return shown; }
    void setOpenSettings(std::function<void()> callback) override { openSettings = std::move(callback); }

    HistoryModel& model;
    std::function<void()> openSettings;
    std::function<bool()> accessDenied;
    bool shown = false;
};

struct FakeSettingsWindow final : SettingsWindow {
    explicit FakeSettingsWindow(std::vector<std::string>& log) : events(log) {}
    void show() override { events.push_back("settings shown"); }
    std::vector<std::string>& events;
};

// Notes whether "welcomed" was already set when it showed.
struct FakeWelcomeWindow final : WelcomeWindow {
    FakeWelcomeWindow(std::vector<std::string>& log, const Preferences& settings) : events(log), preferences(settings) {}
    void show(bool waiting) override {
        events.push_back(std::string(waiting ? "welcome shown waiting" : "welcome shown") +
                         (preferences.welcomed() ? ", welcomed" : ""));
    }
    std::vector<std::string>& events;
    const Preferences& preferences;
};

ClipPasteboardItem textItem(std::string_view plain);

class AppDelegateTest : public ::testing::Test {
public:
    using Seed = std::map<std::string, SettingValue>;

protected:
    static void SetUpTestSuite();
    AppDelegateTest() : AppDelegateTest(Seed{}) {}
    // With these settings stored before the preferences read them, and these preview keys.
    explicit AppDelegateTest(Seed seed, PreviewOptions previews = {});

    // Launches and waits until the launch has run to its end.
    void launch();
    // Another application copies; the pasteboard reports it at once.
    void copy(std::vector<ClipPasteboardItem> items);
    // Runs the event loop (the store's answers) and the calls due now until `condition` holds; false
    // after ten seconds.
    bool settle(const std::function<bool()>& condition);
    // Lets every store call made so far be answered.
    void drainStore();
    std::vector<ClipItem> storedItems();
    std::optional<ClipItem> stored(std::string_view title);
    // Opens the panel from the triple-⌘ trigger and waits until it lists `count` entries.
    void openPanelListing(std::size_t count);

    std::filesystem::path dataFolder() const { return home / "data/Ostrel"; }

    TemporaryDirectory home;
    // What the launch made and showed, in order.
    std::vector<std::string> events;
    MemorySettingsStore settings;
    Preferences preferences{settings, home / "Downloads"};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ManualScheduler scheduler;
    FakePermissions permissions;
    FakeKeystroke keystroke;
    FakeNotifier notifier;
    // A converter without converters: files are picked, nothing is offered.
    ConverterRegistry converters{ConverterRegistry::Table{}};
    FakeIconSource icons;
    FakeFileThumbnailer photos;
    RegistryConversionService conversions{converters, scheduler, photos, photos};
    FakeDesktopServices desktop;
    // The memory check over fake readings; the status panel holds a plain widget in its place.
    FakeMemoryReadings memoryReadings;
    FakeApplicationControl applications;
    FakeProcessLauncher launcher;
    FakePanelDesktop panelDesktop;
    MemoryViewHost statusHost;
    FakeTrayIcon* tray = nullptr;
    // How the tray starts out: a light one that shows the icon at once, unless a test says otherwise.
    bool trayHosted = true;
    bool trayPlaced = true;
    // The developer previews' lines, each with whether it was flushed.
    std::vector<std::string> previewLines;
    FakeHotKey* hotKey = nullptr;
    FakeCommandTaps* commandTaps = nullptr;
    FakePanel* panel = nullptr;
    AppDelegate delegate;
    std::vector<std::pair<QString, QString>> alerts;
    int terminated = 0;
};

} // namespace ostrel::test

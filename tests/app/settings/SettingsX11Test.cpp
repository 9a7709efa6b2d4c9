// The settings window with the real delegate on an X server: a shortcut recorded in the window opens the
// history panel when another client presses it, and an application added to the ignored list has its
// copies left out from then on.
#include "AppDelegate.h"
#include "ClipboardOwnerProcess.h"
#include "EnsureQtApplication.h"
#include "FakeInput.h"
#include "FakeLoginItem.h"
#include "FakeNotifier.h"
#include "FakePermissions.h"
#include "ManualScheduler.h"
#include "QtScheduler.h"
#include "TemporaryDirectory.h"
#include "X11Focus.h"
#include "clipboard/X11Pasteboard.h"
#include "keys/GestureTrigger.h"
#include "keys/HotKey.h"
#include "keys/X11ShortcutAvailability.h"
#include "panel/HistoryPanelHandle.h"
#include "panel/preview/IconCache.h"
#include "paste/X11PasteKeystroke.h"
#include "x11/X11AppWindows.h"
#include "x11/X11FrontWindow.h"
#include "text/RichTextExtraction.h"
#include "settings/ApplicationChooser.h"
#include "settings/IgnoredAppsList.h"
#include "settings/MemorySettingsStore.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShortcutRecorder.h"
#include "x11/X11Workspace.h"
#include "xdg/ThemeIconSource.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <vector>

namespace ostrel {
namespace {

// The gesture is not what these tests are about.
struct NoGesture final : GestureTrigger {
    void install() override {}
    void waitForTrust() override {}
    void stop() override {}
    bool isInstalled() const override { return false; }
};

// The capture's debug lines, which say what became of each copy (written on the capture thread), for
// as long as it lives.
class CaptureLog {
public:
    CaptureLog() {
        std::lock_guard lock(mutex());
        lines().clear();
        previous_ = qInstallMessageHandler(&CaptureLog::keep);
        QLoggingCategory::setFilterRules(QStringLiteral("ostrel.capture.debug=true"));
    }
    ~CaptureLog() {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous_);
    }
    CaptureLog(const CaptureLog&) = delete;
    CaptureLog& operator=(const CaptureLog&) = delete;

    bool says(const QString& text) const {
        std::lock_guard lock(mutex());
        return std::any_of(lines().begin(), lines().end(), [&](const QString& line) { return line.contains(text); });
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<QString>& lines() {
        static std::vector<QString> kept;
        return kept;
    }
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message) {
        std::lock_guard lock(mutex());
        lines().push_back(message);
    }

    QtMessageHandler previous_ = nullptr;
};

class SettingsX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_app_settings_x11_tests"); }

    SettingsX11Test() {
        std::filesystem::create_directories(home.path() / "applications");
        std::ofstream(home.path() / "applications/org.example.Editor.desktop")
            << "[Desktop Entry]\nType=Application\nExec=true\nName=Example Editor\nStartupWMClass=Editor\n";
    }

    // Runs Qt's events and the calls due until `done` holds, for at most ten seconds.
    bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 10'000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            scheduler.runDue();
        }
        return true;
    }

    void launch() {
        bool launched = false;
        QObject::connect(&delegate, &AppDelegate::launched, [&] { launched = true; });
        delegate.applicationDidFinishLaunching();
        ASSERT_TRUE(waitFor([&] { return launched; }));
    }

    // Shows the settings window and waits until it holds the keyboard focus, and Qt knows it is active.
    SettingsView& openSettings() {
        settingsWindow.show();
        EXPECT_TRUE(test::waitUntilFocused(static_cast<xcb_window_t>(settingsWindow.window()->winId())))
            << test::describeFocus();
        EXPECT_TRUE(waitFor([this] { return settingsWindow.window()->isActiveWindow(); }));
        return *view;
    }

    void pressCombo(std::initializer_list<std::uint32_t> modifiers, std::uint32_t key) {
        for (const auto m : modifiers) input.press(m);
        input.tap(key);
        for (const auto m : modifiers) input.release(m);
    }

    // Opens the settings and adds the application of that name in the chooser, which is modal: it is
    // picked once the chooser lists it.
    bool ignoreThroughTheChooser(const QString& name) {
        SettingsView& settingsView = openSettings();
        bool picked = false;
        QTimer picker;
        QObject::connect(&picker, &QTimer::timeout, [&] {
            auto* chooser = qobject_cast<ApplicationChooser*>(QApplication::activeModalWidget());
            if (chooser == nullptr) return;
            const auto matches = chooser->list()->findItems(name, Qt::MatchExactly);
            if (matches.isEmpty()) return;
            matches.front()->setSelected(true);
            chooser->addButton()->click();
            picked = true;
            picker.stop();
        });
        picker.start(50);
        settingsView.ignoredApps()->addButton()->click();
        return picked;
    }

    std::optional<ClipItem> stored(const std::string& title) {
        std::optional<std::vector<ClipItem>> items;
        delegate.store()->items("", ClipFilter::all, 100, nullptr,
                                [&](StoreResult<std::vector<ClipItem>> result) { items = result.value(); });
        if (!waitFor([&] { return items.has_value(); })) return std::nullopt;
        for (auto& item : *items) {
            if (item.title == title) return item;
        }
        return std::nullopt;
    }

    test::TemporaryDirectory home;
    MemorySettingsStore settings;
    Preferences preferences{settings, home.path()};
    std::shared_ptr<DesktopFileIndex> desktopFiles =
        std::make_shared<DesktopFileIndex>(std::vector<std::filesystem::path>{home.path() / "applications"});
    X11Pasteboard pasteboard{QGuiApplication::clipboard(), extractPlainText};
    X11Workspace workspace{desktopFiles};
    ManualScheduler scheduler;
    test::FakePermissions permissions;
    X11FrontWindow frontWindow;
    PanelFocus panelFocus{frontWindow};
    X11PasteKeystroke keystroke{QGuiApplication::clipboard(), frontWindow};
    FakeNotifier notifier;
    AppDelegate delegate{
        preferences,
        AppDelegate::Platform{
            .pasteboard = pasteboard,
            .workspace = workspace,
            .scheduler = scheduler,
            .permissions = permissions,
            .keystroke = keystroke,
            .makeHotKey = [](std::function<void()> action) { return std::make_unique<HotKey>(std::move(action)); },
            .makeCommandTaps = [](std::function<void()>) { return std::make_unique<NoGesture>(); },
            .makePanel =
                [this](HistoryModel& model, Preferences& prefs, std::function<bool()> denied) {
                    return std::make_unique<HistoryPanelHandle>(
                        std::make_unique<HistoryPanelController>(
                            model, prefs, std::move(denied),
                            [](HistoryModel&, QWidget* parent) { return new QLabel(QStringLiteral("preview"), parent); }),
                        panelFocus, nullptr);
                },
            .notifier = notifier,
        },
        home.path() / "data"};

    ThemeIconSource iconSource{*desktopFiles};
    IconCache icons{iconSource};
    QtScheduler chooserScheduler;
    X11AppWindows chooserWindows;
    test::FakeLoginItem login;
    X11ShortcutAvailability availability;
    SettingsView* view = nullptr;
    SettingsWindowController settingsWindow{[this]() -> std::unique_ptr<QWidget> {
        auto made = std::make_unique<SettingsView>(SettingsServices{
            .preferences = preferences,
            .status = delegate.status(),
            .loginItem = login,
            .shortcutAvailability = availability,
            .icons = icons,
            .clearHistory = [this] { delegate.clearHistory(); },
            .showWelcome = nullptr,
            .askForAccess = nullptr,
            .openPrivacySettings = nullptr,
            .holdHotKey = [this](bool held) { delegate.holdHotKey(held); },
            .chooseFolder = nullptr,
            .chooseApplications =
                [this](QWidget* parent) {
                    return ApplicationChooser::choose(
                        ApplicationChooser::Services{
                            .index = *desktopFiles,
                            .icons = icons,
                            .scheduler = chooserScheduler,
                            .windows = chooserWindows,
                            .historySources = ApplicationChooser::historySourcesOf(delegate.store()),
                            .chooseProgram = nullptr,
                            .currentDesktops = "",
                            .searchPath = "",
                        },
                        parent);
                },
        });
        view = made.get();
        return made;
    }};
    test::FakeInput input;
};

TEST_F(SettingsX11Test, ARecordedShortcutPressedByAnotherClientOpensTheHistoryPanel) {
    preferences.setOpenMethod(OpenMethod::shortcut);
    preferences.setShortcut(Shortcut{40, Shortcut::command | Shortcut::option, "K"});
    launch();
    ASSERT_TRUE(delegate.hotKey()->isRegistered());

    SettingsView& settingsView = openSettings();
    ShortcutRecorder& recorder = *settingsView.recorder();
    ASSERT_TRUE(settingsView.shortcutRow()->isVisible());
    EXPECT_EQ(recorder.button()->text(), "Ctrl+Alt+K");
    recorder.button()->click();
    ASSERT_TRUE(recorder.recording().recording());
    EXPECT_FALSE(delegate.hotKey()->isRegistered()) << "released while recording";

    // A plain letter is refused; the old hot key reaches the recorder instead of opening the panel.
    pressCombo({}, XK_m);
    ASSERT_TRUE(waitFor([&] { return recorder.note()->isVisible(); }));
    EXPECT_EQ(recorder.note()->text().toStdString(), "M: Needs Ctrl, Alt or Super, or it would type a letter. Try another.");
    const std::size_t writes = settings.writes().size();
    pressCombo({XK_Control_L, XK_Alt_L}, XK_k);
    ASSERT_TRUE(waitFor([&] { return !recorder.recording().recording(); }));
    EXPECT_EQ(settings.writes().size(), writes + 1) << "the recorder stored the combination again";
    EXPECT_FALSE(delegate.panel()->isOpen());
    ASSERT_TRUE(waitFor([&] { return delegate.hotKey()->isRegistered(); }));

    recorder.button()->click();
    ASSERT_TRUE(recorder.recording().recording());
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);
    ASSERT_TRUE(waitFor([&] { return !recorder.recording().recording(); }));
    EXPECT_EQ(preferences.shortcut(), (Shortcut{38, Shortcut::command | Shortcut::option, "J"}));
    EXPECT_EQ(recorder.button()->text(), "Ctrl+Alt+J");
    EXPECT_FALSE(delegate.panel()->isOpen());
    ASSERT_TRUE(waitFor([&] { return delegate.hotKey()->isRegistered(); }));

    // The new combination is held on the root window, the old one is free again.
    EXPECT_TRUE(availability.isTaken(Shortcut{38, Shortcut::command | Shortcut::option, "J"}));
    EXPECT_FALSE(availability.isTaken(Shortcut{40, Shortcut::command | Shortcut::option, "K"}));

    // Another client presses the new shortcut: the panel opens.
    settingsWindow.window()->close();
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);
    EXPECT_TRUE(waitFor([&] { return delegate.panel()->isOpen(); }));
    delegate.panel()->close();
}

TEST_F(SettingsX11Test, AnApplicationAddedToTheIgnoredListIsNoLongerRecorded) {
    launch();
    // The editor's copies are recorded under its desktop-file id, as the chooser names it.
    std::optional<test::ClipboardOwnerProcess> owner;
    owner.emplace(QStringList{"--show", "--class", "editor,Editor", "--target", "UTF8_STRING=before ignoring"});
    ASSERT_TRUE(owner->ready());
    std::optional<ClipItem> before;
    ASSERT_TRUE(waitFor([&] { return (before = stored("before ignoring")).has_value(); }));
    EXPECT_EQ(before->source.bundleID, "org.example.Editor");

    ASSERT_TRUE(ignoreThroughTheChooser(QStringLiteral("Example Editor")));
    EXPECT_EQ(preferences.ignoredApps(), (std::vector<IgnoredApp>{{"org.example.Editor", "Example Editor"}}));
    settingsWindow.window()->close();

    // The next copy from the editor is left out (the editor is not even asked for its targets); one
    // from elsewhere, made after it, is recorded.
    const CaptureLog log;
    owner.emplace(QStringList{"--show", "--class", "editor,Editor", "--target", "UTF8_STRING=after ignoring"});
    ASSERT_TRUE(owner->ready());
    ASSERT_TRUE(waitFor([&] { return log.says(QStringLiteral("not recorded: a sensitive type or an ignored application")); }))
        << "the program never looked at the copy";
    owner.emplace(QStringList{"--show", "--class", "other,Other", "--target", "UTF8_STRING=from another program"});
    ASSERT_TRUE(owner->ready());
    ASSERT_TRUE(waitFor([&] { return stored("from another program").has_value(); }));
    EXPECT_FALSE(stored("after ignoring")) << "copies of an ignored application are not recorded";
}

// A program without a desktop file is recorded by its window's class; the chooser offers it by that
// name, from the history and from its open window, and ignoring it leaves its next copy out.
TEST_F(SettingsX11Test, AnApplicationWithoutADesktopFileIsOfferedAndIgnoredByTheNameCaptureGivesIt) {
    launch();
    std::optional<test::ClipboardOwnerProcess> owner;
    owner.emplace(QStringList{"--show", "--class", "scratchpad,Scratchpad", "--target", "UTF8_STRING=a first note"});
    ASSERT_TRUE(owner->ready());
    std::optional<ClipItem> first;
    ASSERT_TRUE(waitFor([&] { return (first = stored("a first note")).has_value(); }));
    EXPECT_EQ(first->source.bundleID, "Scratchpad");

    ASSERT_TRUE(ignoreThroughTheChooser(QStringLiteral("Scratchpad")));
    EXPECT_EQ(preferences.ignoredApps(), (std::vector<IgnoredApp>{{"Scratchpad", "Scratchpad"}}));
    settingsWindow.window()->close();

    const CaptureLog log;
    owner.emplace(QStringList{"--show", "--class", "scratchpad,Scratchpad", "--target", "UTF8_STRING=a second note"});
    ASSERT_TRUE(owner->ready());
    ASSERT_TRUE(waitFor([&] { return log.says(QStringLiteral("not recorded: a sensitive type or an ignored application")); }))
        << "the program never looked at the copy";
    owner.emplace(QStringList{"--show", "--class", "other,Other", "--target", "UTF8_STRING=from another program"});
    ASSERT_TRUE(owner->ready());
    ASSERT_TRUE(waitFor([&] { return stored("from another program").has_value(); }));
    EXPECT_FALSE(stored("a second note")) << "copies of the ignored program are not recorded";
}

} // namespace
} // namespace ostrel

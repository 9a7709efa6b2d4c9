// Converted files copied by the delegate on a real X server: they are on the clipboard for other
// applications, kept in the history once, as copied by Ostrel, and never captured as a copy of their own.
#include "AppDelegate.h"
#include "ClipboardOwnerProcess.h"
#include "EnsureQtApplication.h"
#include "FakeNotifier.h"
#include "FakePermissions.h"
#include "ManualScheduler.h"
#include "TemporaryDirectory.h"
#include "clipboard/X11Pasteboard.h"
#include "keys/GestureTrigger.h"
#include "keys/ShortcutTrigger.h"
#include "paste/X11PasteKeystroke.h"
#include "x11/X11FrontWindow.h"
#include "settings/MemorySettingsStore.h"
#include "text/RichTextExtraction.h"
#include "x11/X11Workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

// The open triggers and the panel are not what this test is about.
struct NoHotKey final : ShortcutTrigger {
    bool registerShortcut(const Shortcut&) override { return true; }
    void unregister() override {}
    bool isRegistered() const override { return false; }
};
struct NoGesture final : GestureTrigger {
    void install() override {}
    void waitForTrust() override {}
    void stop() override {}
    bool isInstalled() const override { return false; }
};
struct NoPanel final : HistoryPanelControl {
    void open() override {}
    void close() override {}
    bool isOpen() const override { return false; }
    void setOpenSettings(std::function<void()>) override {}
};

class AppDelegateX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_app_x11_tests"); }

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

    std::vector<ClipItem> items() {
        std::optional<std::vector<ClipItem>> result;
        delegate.store()->items("", ClipFilter::all, 100, nullptr,
                                [&](StoreResult<std::vector<ClipItem>> answer) { result = answer.value(); });
        EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
        return result.value_or(std::vector<ClipItem>{});
    }

    bool stored(const std::string& title) {
        for (const ClipItem& item : items()) {
            if (item.title == title) return true;
        }
        return false;
    }

    // Another application copies a text, and the history holds it.
    void copyAndWait(const std::string& text) {
        owner = std::make_unique<test::ClipboardOwnerProcess>(QStringList{"--target", QString::fromStdString("UTF8_STRING=" + text)});
        ASSERT_TRUE(owner->ready());
        ASSERT_TRUE(waitFor([&] { return stored(text); })) << text << " was not recorded";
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
            .makeHotKey = [](std::function<void()>) { return std::make_unique<NoHotKey>(); },
            .makeCommandTaps = [](std::function<void()>) { return std::make_unique<NoGesture>(); },
            .makePanel = [](HistoryModel&, Preferences&, std::function<bool()>) { return std::make_unique<NoPanel>(); },
            .notifier = notifier,
        },
        home.path() / "data"};
    std::unique_ptr<test::ClipboardOwnerProcess> owner;
};

TEST_F(AppDelegateX11Test, CopiedConvertedFilesAreKeptOnceAndNeverCapturedAgain) {
    bool launched = false;
    QObject::connect(&delegate, &AppDelegate::launched, [&] { launched = true; });
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(waitFor([&] { return launched; }));
    copyAndWait("before");

    const auto first = home.path() / "photo.png";
    const auto second = home.path() / "scan.pdf";
    std::ofstream(first) << "not really a picture";
    std::ofstream(second) << "%PDF-1.4";
    delegate.copyConverted({first, second});
    const QMimeData* onClipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(onClipboard, nullptr);
    EXPECT_EQ(onClipboard->urls(), (QList<QUrl>{QUrl::fromLocalFile(first.c_str()), QUrl::fromLocalFile(second.c_str())}));

    // A later copy by another application is recorded after whatever the write could have caused.
    copyAndWait("after");
    const std::vector<ClipItem> history = items();
    ASSERT_EQ(history.size(), 3u) << "before, the converted files, after";
    const ClipItem& converted = history[1];
    EXPECT_EQ(converted.fileCount, 2);
    EXPECT_EQ(converted.source, (SourceApp{"org.ostrel.Ostrel", "Ostrel"}));
    EXPECT_EQ(converted.copyCount, 1) << "recorded by the delegate, not captured a second time";
}

} // namespace
} // namespace ostrel

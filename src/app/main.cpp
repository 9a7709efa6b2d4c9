#include "AppDelegate.h"
#include "DataFolder.h"
#include "DesktopFileIndex.h"
#include "RichTextExtraction.h"
#include "SingleInstance.h"
#include "X11Pasteboard.h"
#include "X11Session.h"
#include "X11Permissions.h"
#include "X11Workspace.h"
#include "QtScheduler.h"
#include "keys/CommandTapMonitor.h"
#include "keys/HotKey.h"
#include "paste/X11PasteKeystroke.h"
#include "settings/LaunchArgumentSettings.h"
#include "settings/Preferences.h"
#include "settings/QtSettingsStore.h"

#include <QApplication>
#include <QClipboard>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    using namespace ostrel;
    if (const auto problem = x11DisplayProblem()) {
        std::fprintf(stderr, "ostrel: %s\n", problem->c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");

    // No main window: the program lives in the tray and its panels, with no taskbar entry.
    QApplication app(argc, argv);
    QApplication::setApplicationName("Ostrel");
    QApplication::setDesktopFileName("org.ostrel.Ostrel");
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Claim::first:
        break;
    case SingleInstance::Claim::alreadyRunning:
        std::fprintf(stderr, "ostrel: Ostrel is already running.\n");
        return 0;
    case SingleInstance::Claim::unavailable:
        std::fprintf(stderr, "ostrel: cannot make sure that only one Ostrel runs (no session bus, no lock file); "
                             "going on.\n");
        break;
    }

    QtSettingsStore settingsFile;
    LaunchArgumentSettings settings(settingsFile, QApplication::arguments());
    Preferences preferences(settings,
                            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString());

    X11Pasteboard pasteboard(QGuiApplication::clipboard());
    X11Workspace workspace(std::make_shared<DesktopFileIndex>());
    QtScheduler scheduler;
    X11Permissions permissions;
    X11PasteKeystroke keystroke;
    AppDelegate delegate(
        preferences,
        AppDelegate::Platform{
            .pasteboard = pasteboard,
            .workspace = workspace,
            .plainText = extractPlainText,
            .scheduler = scheduler,
            .permissions = permissions,
            .keystroke = keystroke,
            .makeHotKey = [](std::function<void()> action) { return std::make_unique<HotKey>(std::move(action)); },
            .makeCommandTaps =
                [&permissions](std::function<void()> action) {
                    return std::make_unique<CommandTapMonitor>(permissions, std::move(action));
                },
            .makePanel = [](HistoryModel&, Preferences&, std::function<bool()>) { return nullptr; },
        },
        dataFolder());
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}

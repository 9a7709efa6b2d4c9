/*
 * Starts the program, wires its parts together and runs the event loop. Help, version, a missing
 * display, bad arguments and an instance that is already running are settled first, each with its
 * own exit. After that the platform services are built as locals of main and handed to
 * AppDelegate, partly by reference and partly as factories for panels and windows that it can call
 * later. The bus handlers are set before the loop starts, and quitting gives background work one
 * second to end.
 */
#include "AppDelegate.h"
#include "LogCategories.h"
#include "clipboard/X11Pasteboard.h"
#include "conversion/WorkerConversionService.h"
#include "converter/ConverterModel.h"
#include "history/HistoryTrace.h"
#include "keys/CommandTapMonitor.h"
#include "keys/HotKey.h"
#include "keys/X11ShortcutAvailability.h"
#include "memory/MemoryModel.h"
#include "memory/MemoryView.h"
#include "memory/SystemMemory.h"
#include "panel/HistoryPanelController.h"
#include "panel/PanelFocus.h"
#include "panel/preview/IconCache.h"
#include "panel/preview/PreviewPane.h"
#include "paste/SystemSettingsLink.h"
#include "paste/X11PasteKeystroke.h"
#include "process/Allocator.h"
#include "process/DesktopApplicationControl.h"
#include "process/DesktopApplicationResolver.h"
#include "process/PsiStallTrigger.h"
#include "process/QtProcessLauncher.h"
#include "process/SystemMemoryReadings.h"
#include "process/SystemdScope.h"
#include "scheduling/FreedMemoryRelease.h"
#include "scheduling/QtScheduler.h"
#include "settings/ApplicationChooser.h"
#include "settings/LaunchArgumentSettings.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"
#include "settings/QtSettingsStore.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "shell/CommandLine.h"
#include "shell/ConvertFilesService.h"
#include "shell/SystemTrayIcon.h"
#include "shortcuts/DesktopShortcuts.h"
#include "shortcuts/X11KeyPlaces.h"
#include "status/MenuBarIcon.h"
#include "text/RichTextExtraction.h"
#include "welcome/WelcomeWindowController.h"
#include "window/Appearance.h"
#include "x11/X11AppWindows.h"
#include "x11/X11FrontWindow.h"
#include "x11/X11PanelDesktop.h"
#include "x11/X11Permissions.h"
#include "x11/X11Session.h"
#include "x11/X11Workspace.h"
#include "xdg/DataFolder.h"
#include "xdg/DesktopFileIndex.h"
#include "xdg/DesktopNotifier.h"
#include "xdg/ImageFileThumbnailer.h"
#include "xdg/SingleInstance.h"
#include "xdg/ThemeIconSource.h"
#include "xdg/XdgAutostart.h"
#include "xdg/XdgDesktopServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

int main(int argc, char* argv[]) {
    using namespace ostrel;
    // This setter is static and works before an application object exists, so the version is set
    // ahead of the early exits below.
    QCoreApplication::setApplicationVersion(QStringLiteral(OSTREL_VERSION));
    // The usage and the version need no display, and start nothing.
    QStringList rawArguments;
    // Taken from argv directly, because QApplication::arguments() needs the application object,
    // which is not built yet.
    for (int i = 0; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
    switch (CommandLine::option(rawArguments)) {
    case CommandLine::Action::help:
        std::fputs(qPrintable(CommandLine::usage()), stdout);
        return 0;
    case CommandLine::Action::version:
        std::fputs(qPrintable(CommandLine::version()), stdout);
        return 0;
    // Anything else goes on to CommandLine::read below, which reads the arguments in full once the
    // application exists.
    default:
        break;
    }
    // Placed ahead of QApplication and the services, so that it is in force before they start
    // allocating.
    Allocator::keepFootprintSmall();
    // Qt aborts the process when its platform plugin cannot reach a display. Checking first gives
    // a one-line message and exit status 1 instead.
    if (const auto problem = x11DisplayProblem()) {
        std::fprintf(stderr, "ostrel: %s\n", problem->c_str());
        return 1;
    }
    // QApplication's constructor picks the platform plugin, so this has to come before it. It
    // replaces a value from the user's environment, such as wayland, because the clipboard, window
    // and keystroke classes below work through X11.
    qputenv("QT_QPA_PLATFORM", "xcb");

    // No main window: the program lives in the tray and its panels, with no taskbar entry.
    QApplication app(argc, argv);
    QApplication::setApplicationName("Ostrel");
    // Qt expects the desktop file's name without its .desktop ending.
    QApplication::setDesktopFileName("org.ostrel.Ostrel");
    // By default Qt quits when the last window closes, so closing the settings window could end
    // the whole program.
    QApplication::setQuitOnLastWindowClosed(false);
    const QIcon appIcon(QStringLiteral(":/ostrel/org.ostrel.Ostrel.svg"));
    QApplication::setWindowIcon(appIcon);

    // A wrong option or a missing file is refused before anything starts.
    const CommandLine::Request request = CommandLine::read(QApplication::arguments(), QDir::currentPath());
    // The exit status comes with the request, so the command line reader decides it, not main.
    if (request.action == CommandLine::Action::refuse) {
        std::fprintf(stderr, "ostrel: %s\n", qPrintable(request.message));
        return request.status;
    }
    const QStringList& launchFiles = request.files;

    // The files of Open With arrive on the bus, so the object is there before the name is.
    ConvertFilesService convertFilesService;
    convertFilesService.registerOn(QDBusConnection::sessionBus());
    SingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Claim::first:
        break;
    case SingleInstance::Claim::alreadyRunning:
        if (launchFiles.isEmpty()) {
            // As a click on its tray icon would.
            if (const auto error = openRunningInstancesStatusPanel(QDBusConnection::sessionBus())) {
                std::fprintf(stderr, "ostrel: Ostrel is already running, but did not open its panel: %s\n",
                             qPrintable(*error));
                return 1;
            }
            return 0;
        }
        // A second start with files hands them over and ends: status 0 when the running instance
        // took them, 1 when it did not.
        if (const auto error = forwardFilesToRunningInstance(QDBusConnection::sessionBus(), launchFiles)) {
            std::fprintf(stderr, "ostrel: the running Ostrel did not take the files: %s\n", qPrintable(*error));
            return 1;
        }
        return 0;
    case SingleInstance::Claim::unavailable:
        std::fprintf(stderr, "ostrel: cannot make sure that only one Ostrel runs (no session bus, no lock file); "
                             "going on.\n");
        // Without a bus or a lock file the start continues just as for a first instance.
        break;
    }

    QtSettingsStore settingsFile;
    LaunchArgumentSettings settings(settingsFile, QApplication::arguments());
    // The developer previews count only when given for this run, never from the settings file.
    MemorySettingsStore noSettings;
    // Built over the empty noSettings store, so a preview option written in the settings file has
    // no effect here.
    const LaunchArgumentSettings previewSettings(noSettings, QApplication::arguments());
    // No window has been made yet, so a forced palette is in place before the first one is drawn.
    if (const auto palette = Appearance::forced(settings)) Appearance::apply(*palette);
    Preferences preferences(settings,
                            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString());

    // Shared by the workspace, the application resolver and the application control. The icon
    // source and the chooser take a plain reference instead, so main keeps its own share until the
    // end.
    const auto desktopFiles = std::make_shared<DesktopFileIndex>();
    X11Pasteboard pasteboard(QGuiApplication::clipboard(), extractPlainText);
    X11Workspace workspace(desktopFiles);
    QtScheduler scheduler;
    // What the day's work freed goes back to the system once it is done.
    FreedMemoryRelease memoryRelease(scheduler, FreedMemoryRelease::processTime, FreedMemoryRelease::releaseEverything);
    memoryRelease.followEventLoop();
    X11Permissions permissions;
    // The window the panels take the activation from, to paste into and give it back to.
    X11FrontWindow frontWindow;
    // The panel focus and the paste keystroke work on the same frontWindow, which is declared
    // before both and so outlives them.
    PanelFocus panelFocus(frontWindow);
    X11PasteKeystroke keystroke(QGuiApplication::clipboard(), frontWindow);
    DesktopNotifier notifier;

    // What the history panel's preview pane draws with.
    ThemeIconSource iconSource(*desktopFiles);
    IconCache icons(iconSource);
    XdgDesktopServices desktop(notifier);
    ImageFileThumbnailer thumbnailer;
    // The pane is made with a bare new because its Qt parent owns and deletes it. The lambda holds
    // references to locals of main, so it must not be called after main has returned.
    const auto makePreview = [&](HistoryModel& model, QWidget* parent) -> QWidget* {
        return new PreviewPane(model, PreviewServices{icons, desktop, thumbnailer, scheduler}, parent);
    };

    // The history holds whatever the user copied.
    const std::filesystem::path history = dataFolder();
    // Done before the delegate is given the folder, so the permissions are settled by the time the
    // history is used. A true result means that they had to be changed.
    if (makeDataFolderPrivate(history)) {
        qCWarning(logStore, "%s could be read by other users; it is now private to you", history.c_str());
    }

    // The desktop's own shortcuts, read once: the shortcut checker reserves their combinations.
    ShortcutChecker::Reserved systemShortcuts = [] {
        // Lives just as long as this lambda runs. The callback below holds it by reference, so the
        // returned shortcuts must not keep that callback.
        const X11KeyPlaces keyPlaces;
        return DesktopShortcuts::userSystemShortcuts(
            DesktopShortcuts::ofThisSession(), [&keyPlaces](std::uint32_t keysym) { return keyPlaces.virtualKeyCode(keysym); });
    }();

    // What the settings window edits besides the preferences.
    XdgAutostart loginItem(XdgAutostart::defaultFolder(), QCoreApplication::applicationFilePath().toStdString());
    X11ShortcutAvailability shortcutAvailability;
    // The open windows the chooser of ignored applications offers, read on the scheduler's thread. Its
    // connection to the X server is made when the chooser first opens, not at every start.
    std::optional<X11AppWindows> chooserWindows;

    // What the memory check reads and does.
    const SystemMemory memory;
    // The resolver and the application control below each own an X11AppWindows, handed over as a
    // unique_ptr, so neither depends on how long the other lives.
    SystemMemoryReadings memoryReadings(
        memory, std::make_unique<DesktopApplicationResolver>(desktopFiles, std::make_unique<X11AppWindows>()));
    QtProcessLauncher launcher;
    // PATH and XDG_RUNTIME_DIR are read once here; the control works with their values as they
    // were at the start.
    DesktopApplicationControl applications(
        std::make_unique<X11AppWindows>(), memory, launcher, desktopFiles,
        systemdRunForUserScopes(qEnvironmentVariable("PATH").toStdString(),
                                qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString()));
    X11PanelDesktop panelDesktop;
    PsiStallTrigger memoryStalls;

    // The converter runs in ostrel-convert, beside this program, when there is work for it.
    WorkerConversionService conversions(WorkerConversionService::Options{
        .program = std::filesystem::path(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()) /
                   "ostrel-convert",
        .limits = WorkerConversionService::machineLimits()});

    // Much of what is passed here is a reference to a local declared above. Locals are destroyed
    // in reverse order, so the delegate goes before the services it uses. A new service that it
    // refers to has to be declared above this line, or it would be destroyed first.
    AppDelegate delegate(
        preferences,
        AppDelegate::Platform{
            .pasteboard = pasteboard,
            .workspace = workspace,
            .scheduler = scheduler,
            .permissions = permissions,
            .keystroke = keystroke,
            .makeHotKey = [](std::function<void()> action) { return std::make_unique<HotKey>(std::move(action)); },
            .makeCommandTaps =
                [&permissions](std::function<void()> action) {
                    // The monitor gets the same permissions object that the welcome window asks,
                    // so both go by one answer.
                    return std::make_unique<CommandTapMonitor>(permissions, std::move(action));
                },
            .makePanel =
                [&](HistoryModel& model, Preferences& prefs, std::function<bool()> accessDenied) {
                    // The last argument passes the front window on to the keystroke, so that a
                    // paste is aimed at the window the panel took the activation from. An empty
                    // optional is passed on too.
                    auto panel = std::make_unique<HistoryPanelController>(
                        model, prefs, std::move(accessDenied), makePreview, &panelFocus,
                        [&keystroke](std::optional<PanelFocus::Window> front) { keystroke.setFrontWindow(front); });
                    // The panel is the parent and deletes the trace with itself, so the bare new
                    // needs no owner here. Each panel made gets its own trace.
                    new HistoryTrace(model, panel.get());
                    return panel;
                },
            .notifier = notifier,
            .systemShortcuts = std::move(systemShortcuts),
            .makeConverter =
                [&] {
                    // The view of the memory panel is given a converter by its caller, while this
                    // factory builds a new one on each call. Conversions, scheduler, icons and
                    // desktop stay shared.
                    return std::make_unique<ConverterModel>(
                        preferences, ConverterServices{conversions, scheduler, iconSource, desktop});
                },
            .makeMemory =
                [&] {
                    // Receives previewSettings and not settings, which keeps preview options from
                    // the settings file out of the memory model.
                    return std::make_unique<MemoryModel>(
                        MemoryServices{memoryReadings, applications, launcher, scheduler, previewSettings, &memoryStalls});
                },
            .makeMemoryView =
                [&](MemoryModel& model, ConverterModel& converter, MemoryViewHost host) -> std::unique_ptr<QWidget> {
                    return std::make_unique<MemoryView>(model, converter, preferences, icons, std::move(host));
                },
            .panelDesktop = &panelDesktop,
            .makeTray = [] { return std::make_unique<SystemTrayIcon>(); },
            .panelFocus = &panelFocus,
            .previews = DeveloperPreviews{.options = PreviewOptions::read(previewSettings),
                                          .write = writePreviewLine,
                                          .appIcon = appIcon,
                                          .currentFolder = QDir::currentPath()},
            .makeSettings =
                [&](AppDelegate& shell) -> std::unique_ptr<SettingsWindow> {
                    // The controller is given a function that builds the view, not a finished
                    // view, so it can decide when to build it. That function may run after
                    // makeSettings has returned; what it refers to are the delegate and locals of
                    // main, which are still there.
                    return std::make_unique<SettingsWindowController>([&]() -> std::unique_ptr<QWidget> {
                        return std::make_unique<SettingsView>(SettingsServices{
                            .preferences = preferences,
                            .status = shell.status(),
                            .loginItem = loginItem,
                            .shortcutAvailability = shortcutAvailability,
                            .icons = icons,
                            .clearHistory = [&shell] { shell.clearHistory(); },
                            .showWelcome = [&shell] { shell.showWelcome(); },
                            .askForAccess = [&] { shell.paster().askForAccessibility(preferences); },
                            .openPrivacySettings = [] { QDesktopServices::openUrl(SystemSettingsLink::privacy()); },
                            .holdHotKey = [&shell](bool held) { shell.holdHotKey(held); },
                            .chooseApplications =
                                [&](QWidget* parent) {
                                    // Created at the first opening and reused by later ones. It is
                                    // kept in main and not in this lambda because the chooser's
                                    // services take it by reference.
                                    if (!chooserWindows) chooserWindows.emplace();
                                    return ApplicationChooser::choose(
                                        ApplicationChooser::Services{
                                            .index = *desktopFiles,
                                            .icons = icons,
                                            .scheduler = scheduler,
                                            .windows = *chooserWindows,
                                            .historySources = ApplicationChooser::historySourcesOf(shell.store()),
                                            .chooseProgram = ApplicationChooser::askForProgram,
                                            .currentDesktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString(),
                                            .searchPath = qEnvironmentVariable("PATH").toStdString(),
                                        },
                                        parent);
                                },
                        });
                    });
                },
            .makeWelcome =
                [&](AppDelegate& shell) -> std::unique_ptr<WelcomeWindow> {
                    // isGranted asks the permissions again at each call, so a grant made while the
                    // window is open can be noticed. permissionChanged then lets the status
                    // refresh its own view of the permissions.
                    return std::make_unique<WelcomeWindowController>(WelcomeWindowController::Services{
                        .icon = appIcon,
                        .trayIcon = MenuBarIcon::image(),
                        .scheduler = scheduler,
                        .preferences = preferences,
                        .isGranted = [&permissions] { return permissions.accessibilityTrusted(); },
                        .requestAccess = [&] { shell.paster().askForAccessibility(preferences); },
                        .openSystemSettings = [] { QDesktopServices::openUrl(SystemSettingsLink::accessibility()); },
                        .permissionChanged = [&shell] { shell.status().refreshPermissions(); },
                    });
                },
        },
        history);
    // Connected before the event loop runs, so the signal cannot be missed: the launch itself is
    // started from the loop.
    QObject::connect(&delegate, &AppDelegate::launched, [] { qCDebug(logPanel, "open triggers ready"); });
    // Other states, such as the program going inactive, are ignored. The delegate is the context
    // object, so the connection ends with it.
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate, [&delegate](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) delegate.applicationDidBecomeActive();
    });
    // A zero timer fires when the event loop first turns, after the handlers below are set and the
    // launch files have been received.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    // Quitting ends a conversion at once.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &conversions, &WorkerConversionService::shutDown);
    // Calls from the bus are delivered by the event loop. One that arrived after registerOn
    // therefore finds this handler in place.
    convertFilesService.setHandler([&delegate](const QList<QUrl>& files) { return delegate.convertFiles(files); });
    convertFilesService.setOpenStatusPanel([&delegate] { delegate.openMemoryPanel(); });
    // Files named on the command line take the same way in as files from the bus. A refusal is
    // printed, but the program keeps running, unlike the refusal of a wrong option above.
    if (const auto refused = convertFilesService.receive(launchFiles)) {
        std::fprintf(stderr, "ostrel: %s\n", qPrintable(refused->second));
    }
    const int status = QApplication::exec();
    // Background work stuck in a system call must not keep the program from ending: what has not
    // ended within a second is left behind, and the program ends at once, without the clean-up that
    // would run under it (the history is safe there as after any stop).
    if (!scheduler.finish(std::chrono::seconds(1))) {
        std::fprintf(stderr, "ostrel: background work did not end; quitting without it.\n");
        // _Exit does not flush the standard streams, so buffered output would be lost; a null
        // argument flushes all open output streams.
        std::fflush(nullptr);
        // Skips destructors and atexit handlers but keeps the status from the event loop, so the
        // caller sees the same result as after a normal end.
        std::_Exit(status);
    }
    return status;
}

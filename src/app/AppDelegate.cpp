#include "AppDelegate.h"

#include "LogCategories.h"
#include "capture/HistoryCaptureRules.h"
#include "converter/ConvertedFilesClipboard.h"
#include "converter/ConverterModel.h"
#include "memory/MemoryModel.h"
#include "memory/MemoryView.h"
#include "settings/RetentionPeriod.h"
#include "shell/ConverterPreview.h"
#include "shell/ConverterRoad.h"
#include "shell/MainMenu.h"
#include "shell/MemoryPreviewWindow.h"
#include "shell/PreviewOutput.h"
#include "shell/StatusItem.h"
#include "shell/BusyConverterNotice.h"
#include "shell/TrayHostNotice.h"
#include "shell/TrayIcon.h"
#include "shell/WelcomePreview.h"
#include "status/MemoryPanelController.h"
#include "welcome/WelcomeGate.h"
#include "xdg/SingleInstance.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>

#include <algorithm>

namespace ostrel {

namespace {

void messageBox(const QString& message, const QString& informative) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ostrel"), message, QMessageBox::Ok);
    box.setInformativeText(informative);
    box.exec();
}

// SQLite's result codes for a file that is not a database or is damaged.
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;

// The error's own text, the file it concerns and, for a damaged file, the way out.
QString openFailureText(const StoreError& error, const std::filesystem::path& database) {
    QString text = QString::fromStdString(error.description) + QStringLiteral("\n\nThe history is kept in ") +
                   QString::fromStdString(database.string()) + QStringLiteral(".");
    const int code = error.sqliteCode.value_or(0) & 0xff;
    if (code == sqliteCorrupt || code == sqliteNotADatabase) {
        text += QStringLiteral(" Move that file somewhere else (to keep it) and start Ostrel again: it then starts a new, "
                               "empty history.");
    }
    return text;
}

// The quit row of the status panel and the memory view, also in the previews.
void quitApplication() { QCoreApplication::quit(); }

bool drivesUpkeep(Preferences::Setting setting) {
    using S = Preferences::Setting;
    return setting == S::shortcut || setting == S::openMethod || setting == S::retentionDays || setting == S::isPaused;
}

} // namespace

AppDelegate::AppDelegate(Preferences& preferences, Platform platform, std::filesystem::path dataFolder,
                         QObject* parent)
    : QObject(parent),
      showAlert(messageBox),
      terminate([] { QCoreApplication::exit(1); }),
      preferences_(preferences),
      pasteboard_(platform.pasteboard),
      dataFolder_(std::move(dataFolder)),
      scheduler_(platform.scheduler),
      permissions_(platform.permissions),
      paster_(platform.pasteboard, platform.keystroke, platform.permissions,
              [](const QUrl& url) { QDesktopServices::openUrl(url); }),
      status_(platform.permissions, ShortcutChecker(platform.systemShortcuts)),
      makeHotKey_(std::move(platform.makeHotKey)),
      makeCommandTaps_(std::move(platform.makeCommandTaps)),
      makePanel_(std::move(platform.makePanel)),
      makeConverter_(std::move(platform.makeConverter)),
      makeMemoryView_(std::move(platform.makeMemoryView)),
      panelDesktop_(platform.panelDesktop),
      makeTray_(std::move(platform.makeTray)),
      panelFocus_(platform.panelFocus),
      previews_(std::move(platform.previews)),
      makeSettings_(std::move(platform.makeSettings)),
      makeWelcome_(std::move(platform.makeWelcome)),
      notifier_(platform.notifier),
      notices_(platform.notifier, platform.scheduler, dataFolder_),
      memory_(platform.makeMemory ? platform.makeMemory() : nullptr),
      monitor_(platform.pasteboard, platform.workspace, this) {
    if (memory_) memory_->onCachePurgeProblem = [this](const std::string& problem) { notices_.cachePurgeFailed(problem); };
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    if (store_ || welcome_ || converterPreview_) return;
    if (previews_.options.welcome) {
        welcome_ = startWelcomePreview(previews_, scheduler_, preferences_);
        return;
    }
    if (previews_.options.converter) {
        startConverterPreview();
        return;
    }
    const std::filesystem::path folder = dataFolder_;
    // Another program (a backup tool, the sqlite3 shell) may hold the history's lock for a while.
    const LockWait lockWait{.waiting = [] {
        qCWarning(logStore, "another program holds the history's lock; waiting up to %lld s for it",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(LockWait::defaultLimit).count()));
    }};
    store_ = std::make_unique<ClipStoreActor>(
        [folder, lockWait] { return std::make_unique<ClipStore>(folder, BlobFolder::writeAtomically, lockWait); });
    saver_ = std::make_unique<CopySaver>(*store_, scheduler_, notices_, this, [this] {
        // A closed panel reloads when it next opens.
        if (panel_ && panel_->isOpen()) model_->reload();
    });
    store_->opened(this, [this](StoreResult<void> result) {
        if (result) {
            didOpenStore();
            return;
        }
        const QString message = QStringLiteral("Ostrel could not open its history");
        const QString informative = openFailureText(result.error(), dataFolder_ / "history.sqlite");
        qCCritical(logStore, "%s: %s", qPrintable(message), qPrintable(informative));
        showAlert(message, informative);
        terminate();
    });
}

void AppDelegate::startConverterPreview() {
    ConverterModel& model = converter();
    if (canShowMemory()) {
        // The panel alone, as the tray would open it; its history and settings rows do nothing.
        memoryPanel_ = makeMemoryPanel(MemoryViewHost{.quitApplication = quitApplication});
        const PreviewWriter write = previews_.write;
        QObject::connect(memoryPanel_.get(), &MemoryPanelController::closed, [write] { write("panel closed", true); });
        // In place of the tray's stop at every close: the list keeps refreshing while the panel is closed.
        memory_->startSampling([] { return true; });
        // Where an icon 300 pixels from the right of the top edge would be.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect visible = screen->availableGeometry();
            memoryPanel_->show(QRect(visible.right() + 1 - 300, screen->geometry().top(), 24, 24));
        }
    }
    converterPreview_ = std::make_unique<ConverterPreview>(model);
    const PreviewOptions& options = previews_.options;
    if (options.files) converterPreview_->start(options.fileURLs(previews_.currentFolder), options.choose, options.run);
    // Without a history or a welcome window, its clear and welcome rows do nothing.
    if (options.settings && makeSettings_) {
        settings_ = makeSettings_(*this);
        settings_->show();
    }
}

void AppDelegate::didOpenStore() {
    model_ = std::make_unique<HistoryModel>(*store_, scheduler_);
    model_->setOnChoose([this](const ClipItem& item, PasteMode mode) { choose(item, mode); });
    panel_ = makePanel_(*model_, preferences_,
                        [this] { return status_.clipboardAccess() == ClipboardAccess::alwaysDeny; });
    if (makeSettings_) settings_ = makeSettings_(*this);
    if (makeWelcome_) welcome_ = makeWelcome_(*this);
    panel_->setOpenSettings([this] { showSettings(); });

    hotKey_ = makeHotKey_([this] { togglePanel(); });
    commandTaps_ = makeCommandTaps_([this] { togglePanel(); });
    applyOpenTriggers();

    startCapture();

    setUpStatusItem();
    observePreferences();
    runMaintenance(true);
    scheduleHourlyMaintenance();
    welcomeAtFirstLaunch();
    emit launched();
}

void AppDelegate::setUpStatusItem() {
    if (!canShowMemory() || !makeTray_) return;
    tray_ = makeTray_();
    mainMenu_ = MainMenu::make(MainMenu::Actions{
        .showHistory = [this] { showPanel(); },
        .togglePause = [this] { togglePause(); },
        .isPaused = [this] { return preferences_.isPaused(); },
        .showSettings = [this] { showSettings(); },
        .quit = quitApplication,
    });
    tray_->setContextMenu(mainMenu_.get());
    memoryPanel_ = makeMemoryPanel(MemoryViewHost{
        .showHistory =
            [this] {
                memoryPanel_->close(MemoryPanelController::Then::openHistory);
                showPanel();
            },
        .showSettings =
            [this] {
                memoryPanel_->close(MemoryPanelController::Then::leaveFocus);
                showSettings();
            },
        .quitApplication = quitApplication,
    });
    statusItem_ = std::make_unique<StatusItem>(*tray_, *memory_, *memoryPanel_, [this] { status_.refreshPermissions(); });
    wireTrayDrops(*tray_, converter(), [this] { openMemoryPanel(); });
    updatePausedLook();
    tray_->show();
    if (memoryPanelDue_) openMemoryPanel();
    if (tray_->isHosted()) return;
    // At login the desktop's panel may come up just after the program.
    trayHostCheck_ = scheduler_.after(trayHostWait, [this] {
        if (tray_->isHosted()) tray_->show();
        else TrayHostNotice::tell(notifier_, preferences_);
    });
}

std::unique_ptr<MemoryPanelController> AppDelegate::makeMemoryPanel(MemoryViewHost host) {
    auto view = makeMemoryView_(*memory_, converter(), std::move(host));
    auto panel = std::make_unique<MemoryPanelController>(view.release(), *panelDesktop_, scheduler_,
                                                         &PanelPlacement::applicationScreens, panelFocus_);
    wireConverter(converter(), *panel);
    return panel;
}

void AppDelegate::previewMemoryWindow() {
    if (!canShowMemory() || previewWindow_) return;
    previewWindow_ =
        makeMemoryPreviewWindow(makeMemoryView_(*memory_, converter(), MemoryViewHost{.quitApplication = quitApplication}));
    QWidget* window = previewWindow_.get();
    memory_->startSampling([window] { return window->isVisible(); });
}

void AppDelegate::updatePausedLook() {
    if (statusItem_) statusItem_->updatePausedLook(preferences_.isPaused());
}

void AppDelegate::openMemoryPanel() {
    memoryPanelDue_ = !statusItem_;
    if (statusItem_) statusItem_->openMemoryPanel();
}

void AppDelegate::showPanel() {
    if (showPanelTask_.isPending()) return;
    showPanelTask_ = scheduler_.after(std::chrono::milliseconds(0), [this] {
        if (panel_ && !panel_->isOpen()) panel_->open();
    });
}

void AppDelegate::welcomeAtFirstLaunch() {
    // The memory preview takes the welcome's place for this launch and leaves "welcomed" alone.
    if (previews_.options.memory) {
        previewMemoryWindow();
        return;
    }
    if (!WelcomeGate::shouldShow(preferences_.welcomed(), preferences_.askedAccessibility())) return;
    // Noted first, so that quitting while the window is open does not bring it back.
    preferences_.setWelcomed(true);
    if (welcome_) welcome_->show(false);
}

void AppDelegate::showSettings() {
    status_.refreshPermissions();
    if (model_) refreshStats();
    if (settings_) settings_->show();
}

void AppDelegate::showWelcome() {
    if (welcome_) welcome_->show(false);
}

void AppDelegate::togglePause() { preferences_.setPaused(!preferences_.isPaused()); }

void AppDelegate::applicationDidBecomeActive() { status_.refreshPermissions(); }

void AppDelegate::copyConverted(const std::vector<std::filesystem::path>& files) {
    const std::optional<ClipSnapshot> snapshot = copyConvertedFiles(pasteboard_, files);
    if (!snapshot) return;
    // In the same turn as the write, so that capture never takes it for a copy.
    monitor_.skipCurrentChange();
    if (preferences_.isPaused() || !model_) return;
    save(*snapshot, SourceApp{std::string(SingleInstance::serviceName), std::string("Ostrel")});
}

void AppDelegate::startCapture() {
    Preferences& preferences = preferences_;
    monitor_.rules = [&preferences] { return historyCaptureRules(preferences); };
    monitor_.isPaused = [&preferences] { return preferences.isPaused(); };
    monitor_.onCapture = [this](const ClipSnapshot& snapshot, const std::optional<SourceApp>& source) {
        save(snapshot, source);
    };
    monitor_.start();
}

void AppDelegate::togglePanel() {
    if (panel_) panel_->toggle();
}

void AppDelegate::applyOpenTriggers() {
    if (const auto shortcut = preferences_.activeShortcut(); shortcut && !hotKeyHeld_) {
        // Refused or not, the other trigger stays as the open method says.
        if (!hotKey_->registerShortcut(*shortcut)) {
            qCWarning(logPaste, "the shortcut that opens the history could not be registered");
        }
    } else if (hotKey_->isRegistered()) {
        hotKey_->unregister();
    }
    switch (preferences_.openMethod()) {
    case OpenMethod::shortcut:
        commandTaps_->stop();
        break;
    case OpenMethod::tripleCommand:
        if (commandTaps_->isInstalled()) break;
        commandTaps_->install();
        if (!permissions_.accessibilityTrusted()) commandTaps_->waitForTrust();
        break;
    }
}

void AppDelegate::holdHotKey(bool held) {
    hotKeyHeld_ = held;
    if (!hotKey_) return;
    if (held) hotKey_->unregister();
    else applyOpenTriggers();
}

ConverterModel& AppDelegate::converter() {
    if (converter_) return *converter_;
    converter_ = makeConverter_();
    // Says what the converter was given, for whoever follows the conversions.
    ConverterModel* made = converter_.get();
    connect(made, &ConverterModel::selectionChanged, this, [made] {
        if (const auto& selection = made->selection()) {
            qCDebug(logConvert, "picked %zu files", selection->files.size() + selection->unsupported.size());
        }
    });
    // The converter preview keeps its copy action doing nothing.
    if (!previews_.options.converter) {
        converter_->copyResults = [this](const std::vector<std::filesystem::path>& saved) { copyConverted(saved); };
    }
    return *converter_;
}

std::optional<QString> AppDelegate::convertFiles(const QList<QUrl>& urls) {
    if (urls.isEmpty()) return std::nullopt;
    // The run's files and its outcome stay on screen; the sender is told to send these again.
    const bool busy = converter().phase().is<ConverterPhase::Working>();
    if (!busy) converter().pick(urls, PickRoad::given);
    openMemoryPanel();
    if (!busy) return std::nullopt;
    // The sender may show no error (a file manager's Open With): the user hears of it all the same.
    BusyConverterNotice::tell(notifier_, urls);
    return QStringLiteral("Ostrel is converting other files; send these again when it has finished.");
}

void AppDelegate::clearHistory() {
    if (!store_) return;
    // Whether or not the entries could be deleted, the statistics show what the history holds.
    store_->deleteAll(this, [this](StoreResult<void>) { refreshStats(); });
}

void AppDelegate::observePreferences() {
    preferencesWatch_ = preferences_.observe([this](Preferences::Setting setting) {
        if (!drivesUpkeep(setting) || upkeepTask_.isPending()) return;
        upkeepTask_ = scheduler_.after(std::chrono::milliseconds(0), [this] {
            applyOpenTriggers();
            runMaintenance(false);
            updatePausedLook();
        });
    });
}

void AppDelegate::scheduleHourlyMaintenance() {
    maintenanceTask_ = scheduler_.after(maintenanceInterval, [this] {
        runMaintenance(false);
        scheduleHourlyMaintenance();
    });
}

void AppDelegate::save(const ClipSnapshot& snapshot, const std::optional<SourceApp>& source) {
    saver_->save(snapshot, source, scheduler_.now());
}

void AppDelegate::choose(const ClipItem& item, PasteMode mode) {
    const ClipID id = item.id;
    store_->run(
        this, [id](ClipStore& store) { return store.completeSnapshot(id); },
        [this, id, mode, title = item.title](StoreResult<std::optional<ClipSnapshot>> loaded) {
        if (!loaded) return;
        if (!loaded.value()) {
            notices_.contentMissing(title);
            return;
        }
        const ClipSnapshot& snapshot = *loaded.value();
        if (snapshot.items.empty()) return;
        paster_.write(snapshot, mode == PasteMode::pastePlainText, true);
        // The pasteboard never reports the program's own writes; the monitor hears of it all the same.
        monitor_.skipCurrentChange();
        // Whether or not the entry could be marked, the choice goes on.
        store_->markUsed(id, scheduler_.now(), this, [this, mode](StoreResult<void>) { finishChoice(mode); });
    });
}

void AppDelegate::finishChoice(PasteMode mode) {
    if (panel_ && panel_->isOpen()) panel_->close();
    if (mode == PasteMode::copy || !preferences_.pasteDirectly()) return;
    if (!permissions_.accessibilityTrusted()) {
        // The desktop has no prompt to show; the entry waits on the clipboard for a paste by hand.
        qCWarning(logPaste, "cannot send keystrokes on this display (XTEST and XInput 2.2 are needed); "
                            "the entry is on the clipboard");
        return;
    }
    std::erase_if(pasteTasks_, [](const ScheduledTask& task) { return !task.isPending(); });
    pasteTasks_.push_back(scheduler_.after(pasteDelay, [this] { paster_.sendPasteKeystroke(); }));
}

void AppDelegate::runMaintenance(bool launch) {
    // The store carries out the calls in turn; each one's failure is ignored and the next goes on.
    const Date cutoff = RetentionPeriod::cutoff(scheduler_.now(), preferences_.retentionDays());
    store_->purge(cutoff, this, {});
    store_->enforceSizeLimit(sizeLimitBytes, this, {});
    // The size limit keeps the pinned entries whatever they take; when they alone take more, every
    // other entry goes, and the user is told why.
    store_->run(
        this, [](ClipStore& store) { return store.pinnedByteSize(); },
        [this](StoreResult<std::int64_t> pinned) {
            if (pinned && pinned.value() > sizeLimitBytes) {
                notices_.pinnedEntriesFillHistory(pinned.value(), sizeLimitBytes);
            }
        });
    if (launch) store_->removeOrphanBlobs(this, {});
    refreshStats();
}

void AppDelegate::refreshStats() {
    store_->stats(this, [this](StoreResult<StoreStats> stats) {
        if (stats) status_.setStats(stats.value());
    });
}

} // namespace ostrel

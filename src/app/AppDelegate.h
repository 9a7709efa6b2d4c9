#pragma once

#include "capture/ClipboardMonitor.h"
#include "history/HistoryModel.h"
#include "keys/GestureTrigger.h"
#include "keys/ShortcutTrigger.h"
#include "notices/FailureNotices.h"
#include "panel/HistoryPanelControl.h"
#include "paste/PasteKeystroke.h"
#include "paste/Paster.h"
#include "scheduling/Scheduler.h"
#include "settings/AppStatus.h"
#include "settings/PermissionProbe.h"
#include "settings/Preferences.h"
#include "settings/SettingsWindow.h"
#include "shell/DeveloperPreviews.h"
#include "store/ClipStoreActor.h"
#include "store/CopySaver.h"
#include "welcome/WelcomeWindow.h"

#include <QList>
#include <QMenu>
#include <QWidget>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class ConverterModel;
class ConverterPreview;
class MemoryModel;
class MemoryPanelController;
class PanelDesktop;
class PanelFocus;
class StatusItem;
class TrayIcon;
struct MemoryViewHost;

// The composition root: when launching has finished it opens the history, then builds and wires the
// long-lived objects, and keeps them for the life of the process. Main thread only.
//
// Its roads: a captured copy is stored (and shows in the open panel at once); an entry chosen in the
// panel goes back on the clipboard and, unless only copied, is pasted into the application in front;
// the history is kept within its retention period and its size limit by a maintenance pass at launch,
// every hour and after a change of the watched preferences; the tray icon opens the status panel (the
// converter and the memory check), where files sent to the program are shown too.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    using TriggerAction = std::function<void()>;
    // Builds the history panel over the model; `accessDenied` tells whether the desktop denies reading
    // the clipboard, asked afresh whenever the panel is built anew.
    using PanelFactory = std::function<std::unique_ptr<HistoryPanelControl>(
        HistoryModel& model, Preferences& preferences, std::function<bool()> accessDenied)>;

    // The desktop services the delegate wires in. Every reference must outlive the delegate.
    struct Platform {
        Pasteboard& pasteboard;
        Workspace& workspace;
        Scheduler& scheduler;
        const PermissionProbe& permissions;
        PasteKeystroke& keystroke;
        // Make the hot key and the triple-⌘ monitor, each running the action when triggered.
        std::function<std::unique_ptr<ShortcutTrigger>(TriggerAction)> makeHotKey;
        std::function<std::unique_ptr<GestureTrigger>(TriggerAction)> makeCommandTaps;
        PanelFactory makePanel;
        // Tells the user of failures that would otherwise pass unseen.
        Notifier& notifier;
        // The combinations the desktop's own shortcuts use, reserved in the shortcut checker.
        ShortcutChecker::Reserved systemShortcuts{};
        // Make the converter once, when it is first needed.
        std::function<std::unique_ptr<ConverterModel>()> makeConverter{};
        // Make the memory model, as the delegate is built; the view over the memory check and the
        // converter, with the commands it is given (the status panel's content); and the tray icon.
        // Without all three, and the desktop the status panel watches, there is no tray icon and no
        // status panel.
        std::function<std::unique_ptr<MemoryModel>()> makeMemory{};
        std::function<std::unique_ptr<QWidget>(MemoryModel&, ConverterModel&, MemoryViewHost)> makeMemoryView{};
        PanelDesktop* panelDesktop = nullptr;
        std::function<std::unique_ptr<TrayIcon>()> makeTray{};
        // What the status panel notes of the window in front and gives the activation back to; the
        // history panel shares it. Without it the window manager decides where the activation goes.
        PanelFocus* panelFocus = nullptr;
        // The developer preview keys, and where their lines go.
        DeveloperPreviews previews{};
        // Make the settings and the welcome window, over the delegate's actions, at launch.
        std::function<std::unique_ptr<SettingsWindow>(AppDelegate&)> makeSettings{};
        std::function<std::unique_ptr<WelcomeWindow>(AppDelegate&)> makeWelcome{};
    };

    // Shows the launch's one alert (message and informative text) and returns once it is dismissed.
    using Alert = std::function<void(const QString& message, const QString& informative)>;

    // Between closing the panel and sending the paste keystroke.
    static constexpr std::chrono::milliseconds pasteDelay{60};
    // The history's size limit, over every entry outside the trash; pinned entries are kept first.
    static constexpr std::int64_t sizeLimitBytes = 2'147'483'648;
    static constexpr std::chrono::milliseconds maintenanceInterval{std::chrono::hours(1)};
    // How long the launch waits for a tray to show the icon before it says that none does.
    static constexpr std::chrono::milliseconds trayHostWait{3000};

    AppDelegate(Preferences& preferences, Platform platform, std::filesystem::path dataFolder,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    // With a developer preview key for the welcome window or the converter, shows that alone and
    // does nothing else. Otherwise opens the store in the data folder; if that fails, shows "Ostrel
    // could not open its history" with the error's text, the file and what the user can do, and
    // quits. Otherwise the launch goes on once the store has opened (didOpenStore).
    void applicationDidFinishLaunching();

    // A modal message box by default.
    Alert showAlert;
    // Ends the program after a failed launch; by default leaves the event loop with status 1.
    std::function<void()> terminate;

    // Reads the permissions afresh, starts a statistics refresh and shows the settings window at once
    // (the counts follow when they arrive). Nothing before the launch has built the window.
    void showSettings();
    // Opens the welcome window, not waiting for the permission.
    void showWelcome();
    // Pauses the history, or resumes it.
    void togglePause();
    // The program became the active one: the permissions may have changed meanwhile.
    void applicationDidBecomeActive();
    // Puts converted files on the clipboard; unless the history is paused they are also kept in it,
    // once, as copied by Ostrel itself (the clipboard write is never captured as a copy of its own).
    void copyConverted(const std::vector<std::filesystem::path>& files);

    // Deletes every entry that is not pinned, then refreshes the statistics; for the settings window.
    // A failure changes nothing the user sees.
    void clearHistory();

    // While held, the hot key is released, so that its keys reach the shortcut recorder; letting go
    // registers the open triggers again as the preferences say.
    void holdHotKey(bool held);

    // The converter, made on first use.
    ConverterModel& converter();
    // Files sent to the program (Open With, a second launch, the session bus): the converter picks
    // them, then the status panel opens (at the end of the launch when they come before it). An
    // empty list does nothing. While a conversion runs they are refused, with the reason returned,
    // and the panel shows the run.
    std::optional<QString> convertFiles(const QList<QUrl>& urls);
    // Opens the status panel under the tray icon unless it is open.
    void openMemoryPanel();
    // Opens the history panel in the next turn of the event loop, unless it is open; never closes it.
    void showPanel();

    ClipboardMonitor& monitor() { return monitor_; }
    AppStatus& status() { return status_; }
    Paster& paster() { return paster_; }
    // Absent until launching has begun.
    ClipStoreActor* store() { return store_.get(); }
    // Absent until the store has opened.
    HistoryModel* model() { return model_.get(); }
    HistoryPanelControl* panel() { return panel_.get(); }
    SettingsWindow* settings() { return settings_.get(); }
    WelcomeWindow* welcome() { return welcome_.get(); }
    ShortcutTrigger* hotKey() { return hotKey_.get(); }
    MemoryModel* memory() { return memory_.get(); }
    // Absent until the launch has set up the tray icon, or the converter preview its panel.
    MemoryPanelController* memoryPanel() { return memoryPanel_.get(); }
    // The memory preview's window, absent without it.
    QWidget* previewWindow() { return previewWindow_.get(); }
    StatusItem* statusItem() { return statusItem_.get(); }
    GestureTrigger* commandTaps() { return commandTaps_.get(); }

signals:
    // The launch has run to its end: every object is built and capture has started.
    void launched();

private:
    // The two previews that take the place of the launch.
    void startConverterPreview();

    // The steps of the launch after the store has opened, in order.
    void didOpenStore();
    void startCapture();
    // The tray icon with the main menu as its context menu, and the status panel it opens; without a
    // tray to show the icon, a notification says where the program is to be found.
    void setUpStatusItem();
    // The status panel over the memory check and the converter, wired to the converter.
    std::unique_ptr<MemoryPanelController> makeMemoryPanel(MemoryViewHost host);
    bool canShowMemory() const { return memory_ && makeMemoryView_ && panelDesktop_; }
    void updatePausedLook();
    // In place of the first launch's welcome: the memory check in a plain window of its own.
    void previewMemoryWindow();
    // The launch's last step: the welcome window at the first launch, "welcomed" noted before it opens.
    void welcomeAtFirstLaunch();

    // What the open triggers do: open the panel when it is closed, close it when it is open.
    void togglePanel();
    // Registers the hot key or installs the triple-⌘ monitor as the preferences say.
    void applyOpenTriggers();
    // After a change of the open method, the shortcut, the retention or the pause, in the next turn
    // of the event loop (several changes in one turn give one pass): the triggers and a maintenance pass.
    void observePreferences();
    void scheduleHourlyMaintenance();

    // Stores one captured copy and refreshes the open panel. A copy another program's lock on the
    // history kept out is tried again later (CopySaver); another failure is logged and notified.
    void save(const ClipSnapshot& snapshot, const std::optional<SourceApp>& source);
    // Puts a chosen entry back on the clipboard, closes the panel and pastes when asked to. An entry
    // whose content cannot be read (or has none left) changes nothing; one whose data file is gone
    // says so.
    void choose(const ClipItem& item, PasteMode mode);
    void finishChoice(PasteMode mode);
    // Purges what is older than the retention period, then keeps the history within its size limit;
    // the pass at launch also removes blob files that no entry names. Errors are ignored.
    void runMaintenance(bool launch);
    void refreshStats();

    Preferences& preferences_;
    Pasteboard& pasteboard_;
    std::filesystem::path dataFolder_;
    Scheduler& scheduler_;
    const PermissionProbe& permissions_;
    Paster paster_;
    AppStatus status_;
    std::function<std::unique_ptr<ShortcutTrigger>(TriggerAction)> makeHotKey_;
    std::function<std::unique_ptr<GestureTrigger>(TriggerAction)> makeCommandTaps_;
    PanelFactory makePanel_;
    std::function<std::unique_ptr<ConverterModel>()> makeConverter_;
    std::function<std::unique_ptr<QWidget>(MemoryModel&, ConverterModel&, MemoryViewHost)> makeMemoryView_;
    PanelDesktop* panelDesktop_;
    std::function<std::unique_ptr<TrayIcon>()> makeTray_;
    PanelFocus* panelFocus_;
    DeveloperPreviews previews_;
    std::function<std::unique_ptr<SettingsWindow>(AppDelegate&)> makeSettings_;
    std::function<std::unique_ptr<WelcomeWindow>(AppDelegate&)> makeWelcome_;
    Notifier& notifier_;
    FailureNotices notices_;

    // Declared in the order they depend on each other: each is destroyed before what it uses.
    std::unique_ptr<ClipStoreActor> store_;
    std::unique_ptr<CopySaver> saver_;
    std::unique_ptr<MemoryModel> memory_;
    std::unique_ptr<ConverterModel> converter_;
    ClipboardMonitor monitor_;
    std::unique_ptr<HistoryModel> model_;
    std::unique_ptr<HistoryPanelControl> panel_;
    std::unique_ptr<ShortcutTrigger> hotKey_;
    std::unique_ptr<GestureTrigger> commandTaps_;
    std::unique_ptr<SettingsWindow> settings_;
    std::unique_ptr<WelcomeWindow> welcome_;
    std::unique_ptr<ConverterPreview> converterPreview_;
    std::unique_ptr<MemoryPanelController> memoryPanel_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<QMenu> mainMenu_;
    std::unique_ptr<StatusItem> statusItem_;
    std::unique_ptr<QWidget> previewWindow_;
    bool hotKeyHeld_ = false;
    // Files came before the status panel was there: it opens once it is.
    bool memoryPanelDue_ = false;

    Subscription preferencesWatch_;
    ScheduledTask upkeepTask_;
    ScheduledTask maintenanceTask_;
    ScheduledTask showPanelTask_;
    ScheduledTask trayHostCheck_;
    // Keystrokes waiting for their delay; nothing cancels them while the delegate lives.
    std::vector<ScheduledTask> pasteTasks_;
};

} // namespace ostrel

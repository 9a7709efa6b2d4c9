#pragma once

#include "scheduling/Scheduler.h"
#include "welcome/WelcomeModel.h"
#include "welcome/WelcomeView.h"
#include "welcome/WelcomeWindow.h"

#include <QIcon>
#include <QObject>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace ostrel {

// Owns the welcome window and its flow. Each opening of a hidden window starts a new flow from the
// permission as it is; while the window is open (shown, or minimized by the desktop; not closed or
// hidden by the program) the permission is checked every second, so granting or withdrawing it shows
// within about a second, and a grant brings the window to the front. What asking for the permission
// and opening the desktop's settings mean is the owner's: it hands them in. Main thread only.
class WelcomeWindowController final : public QObject, public WelcomeWindow {
    Q_OBJECT

public:
    struct Services {
        QIcon icon;     // the program's, for the header
        QIcon trayIcon; // the tray's, for the row that says where to find it
        Scheduler& scheduler;
        // How the history opens and whether pasting is on, which the texts speak of.
        Preferences& preferences;
        std::function<bool()> isGranted;
        std::function<void()> requestAccess;
        std::function<void()> openSystemSettings;
        // Told each time a check changes the step.
        std::function<void()> permissionChanged;
    };

    static constexpr std::chrono::milliseconds checkInterval{1000};

    explicit WelcomeWindowController(Services services, QObject* parent = nullptr);
    ~WelcomeWindowController() override;

    // Opens the window, or brings it to the front: a hidden window starts a new flow, in the waiting
    // step when `waiting` and the permission is missing; a visible one keeps its flow.
    void show(bool waiting) override;

    // Absent until the first show().
    QWidget* window() const { return window_.get(); }
    WelcomeView* view() const { return view_; }
    WelcomeModel& model() { return model_; }
    // The permission check is running.
    bool isChecking() const { return timer_.isPending(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeWindow();
    void startChecking();
    void allow();
    void openSystemSettings();
    void close();
    void check();
    void windowWillGo();
    void bringToFront();

    Services services_;
    WelcomeModel model_;
    std::unique_ptr<QWidget> window_;
    WelcomeView* view_ = nullptr;
    ScheduledTask timer_;
};

} // namespace ostrel

#include "welcome/WelcomeWindowController.h"

#include "window/WindowPlacement.h"

#include <QEvent>
#include <QPointer>
#include <QLayout>

namespace ostrel {

WelcomeWindowController::WelcomeWindowController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

WelcomeWindowController::~WelcomeWindowController() = default;

void WelcomeWindowController::show(bool waiting) {
    if (!window_ || !window_->isVisible()) {
        model_.setFlow(WelcomeFlow(services_.isGranted && services_.isGranted()));
        if (waiting) model_.update([](WelcomeFlow& flow) { flow.askedForPermission(); });
    }
    if (!window_) makeWindow();
    startChecking();
    centreOnScreen(*window_);
    bringToFront();
}

void WelcomeWindowController::makeWindow() {
    window_ = makeFixedWindow(QStringLiteral("Welcome to Ostrel"), 0);
    // The view's actions hold the controller weakly: they do nothing once it is gone.
    const QPointer<WelcomeWindowController> self(this);
    const auto withController = [self](void (WelcomeWindowController::*action)()) {
        return [self, action] {
            if (WelcomeWindowController* controller = self.data()) (controller->*action)();
        };
    };
    view_ = new WelcomeView(model_, services_.preferences, services_.icon, services_.trayIcon,
                            WelcomeView::Actions{
                                .allow = withController(&WelcomeWindowController::allow),
                                .openSystemSettings = withController(&WelcomeWindowController::openSystemSettings),
                                .close = withController(&WelcomeWindowController::close),
                            },
                            window_.get());
    window_->layout()->addWidget(view_);
    window_->installEventFilter(this);
}

void WelcomeWindowController::startChecking() {
    if (timer_.isPending()) return;
    timer_ = services_.scheduler.after(checkInterval, [this] {
        check();
        // Repeats until the window closes, whatever the step.
        if (window_ && window_->isVisible()) startChecking();
    });
}

void WelcomeWindowController::openSystemSettings() {
    if (services_.openSystemSettings) services_.openSystemSettings();
}

void WelcomeWindowController::close() {
    if (window_) window_->close();
}

void WelcomeWindowController::allow() {
    model_.update([](WelcomeFlow& flow) { flow.askedForPermission(); });
    if (services_.requestAccess) services_.requestAccess();
}

void WelcomeWindowController::check() {
    const WelcomeFlow::Step before = model_.flow().step();
    const bool granted = services_.isGranted && services_.isGranted();
    model_.update([granted](WelcomeFlow& flow) { flow.permissionChecked(granted); });
    if (model_.flow().step() == before) return;
    if (services_.permissionChanged) services_.permissionChanged();
    // The confirmation comes to the front once the user has switched the permission on elsewhere.
    if (model_.flow().step() == WelcomeFlow::Step::granted) bringToFront();
}

void WelcomeWindowController::bringToFront() {
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool WelcomeWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Closed, or hidden by the program without a close (the application menu's Hide): the check
    // stops, so that a grant made meanwhile does not bring the window back. A window the desktop
    // minimizes, which Qt reports as a spontaneous hide, is still open.
    const bool hiddenByProgram = event->type() == QEvent::Hide && !event->spontaneous();
    if (watched == window_.get() && (event->type() == QEvent::Close || hiddenByProgram)) windowWillGo();
    return QObject::eventFilter(watched, event);
}

void WelcomeWindowController::windowWillGo() { timer_.cancel(); }

} // namespace ostrel

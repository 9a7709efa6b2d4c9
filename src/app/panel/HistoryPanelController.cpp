/*
 * Shows and hides the history panel and turns its key presses into model operations. Opening goes
 * in a fixed order: the window in front is noted, the model reset, the panel placed and shown, and
 * the key monitor installed last. While the monitor lives, each key press of the panel's window
 * goes through handle(), which asks the key map for a command and carries it out on the model.
 * Closing undoes this, whether it comes from a key, a caller or the loss of the activation.
 */
#include "panel/HistoryPanelController.h"

#include "history/HistoryModel.h"
#include "panel/HistoryKeyMap.h"
#include "panel/HistoryPanel.h"
#include "panel/HistoryView.h"
#include "panel/PanelPlacement.h"
#include "panel/QtKeyTranslation.h"

#include <QKeyEvent>
#include <QThread>
#include <QWindow>

namespace ostrel {

// Watches the key-down events of the panel's window, which reach the window before any of its
// widgets, and hands them to the key map; a consumed key goes no further.
class HistoryPanelController::KeyMonitor final : public QObject {
public:
    KeyMonitor(HistoryPanelController& controller, QWindow& window) : controller_(&controller), window_(&window) {
        window_->installEventFilter(this);
    }
    ~KeyMonitor() override {
        if (window_) window_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A false result lets the event travel on to the widgets. The filter sits on the window
        // alone, and the check on `watched` keeps it to that object.
        if (event->type() != QEvent::KeyPress || watched != window_ || !controller_) return false;
        Q_ASSERT(QThread::currentThread() == controller_->thread());
        const auto key = QtKeyTranslation::keyPress(*static_cast<QKeyEvent*>(event));
        // A command can close the panel, which destroys this monitor while eventFilter() is still
        // running. Nothing after the call to handle() may touch a member.
        return key && controller_->handle(*key);
    }

private:
    QPointer<HistoryPanelController> controller_;
    QPointer<QWindow> window_;
};

HistoryPanelController::HistoryPanelController(HistoryModel& model, Preferences& preferences,
                                               std::function<bool()> accessDenied, PreviewFactory preview,
                                               PanelFocus* focus, Noted noted)
    : model_(model), focus_(focus), noted_(std::move(noted)), panel_(std::make_unique<HistoryPanel>()) {
    // The callbacks below are stored in other objects, so they hold a QPointer, which turns null
    // once the controller is destroyed.
    QPointer<HistoryPanelController> self(this);
    // The banner's "Open Settings" calls whatever callback the controller holds at that moment.
    auto openSettings = [self] {
        HistoryPanelController* controller = self.data();
        if (controller != nullptr && controller->openSettings_) controller->openSettings_();
    };
    QWidget* pane = preview ? preview(model_, nullptr) : nullptr;
    view_ = new HistoryView(model_, preferences, std::move(accessDenied), std::move(openSettings), pane);
    panel_->setContent(view_);
    // Another window took the activation: it keeps it.
    panel_->setOnResignKey([self] {
        if (self) self->close(false);
    });
}

HistoryPanelController::~HistoryPanelController() {
    removeKeyMonitor();
    // The QPointer in the callback is cleared only in ~QObject, after the members are gone.
    // Without this line, a panel that loses the activation while being destroyed could still call
    // close() on a half-destroyed controller.
    panel_->setOnResignKey({});
}

bool HistoryPanelController::isOpen() const { return panel_->isVisible(); }

void HistoryPanelController::open() {
    if (isOpen()) return;
    // Before the panel shows: then the window in front is still the one the user works in.
    if (focus_) front_ = focus_->opening();
    // `front_` may be empty when no window was noted; the listener is told that too, so it does
    // not keep the window of an earlier opening.
    if (noted_) noted_(front_);
    model_.panelWillOpen();
    view_->refreshBanner();
    position();
    panel_->show();
    panel_->activateWindow();
    view_->focusSearch();
    installKeyMonitor();
}

void HistoryPanelController::close(bool giveFocusBack) {
    // Hiding the active panel tells it at once that it is no longer active, which is this close.
    if (!isOpen() || closing_) return;
    // Hiding can call the resign callback, and so close(false), before hide() returns. The flag
    // makes that inner call return, so the focus and the model are told once per closing.
    closing_ = true;
    if (focus_) focus_->closing(front_, giveFocusBack);
    removeKeyMonitor();
    panel_->hide();
    closing_ = false;
    // Told last: by now the panel is hidden and `closing_` is down again.
    model_.panelDidClose();
}

void HistoryPanelController::position() {
    // Without a frame the panel is shown where it last was.
    if (const auto frame = PanelPlacement::frameAtPointer()) panel_->place(*frame);
}

void HistoryPanelController::installKeyMonitor() {
    if (keyMonitor_) return;
    // A widget has no window handle until its native window is created, which show() does; hence
    // open() installs the monitor after showing.
    QWindow* window = panel_->windowHandle();
    if (!window) return;
    keyMonitor_ = std::make_unique<KeyMonitor>(*this, *window);
}

void HistoryPanelController::removeKeyMonitor() { keyMonitor_.reset(); }

bool HistoryPanelController::handle(const KeyPress& key) {
    // The state is read once, before the command runs, and the values are matched to the fields of
    // KeyMapState by position.
    const KeyMapState state{model_.isConfirmingClearAll(), model_.isEditing(), model_.query().empty(),
                            model_.pendingUndo().has_value(), model_.isChoiceWaiting()};
    const KeyCommand command = historyKeyCommand(key, state);
    using Action = KeyCommand::Action;
    switch (command.action) {
    case Action::none: break;
    case Action::clearAll: model_.clearAll(); break;
    case Action::endClearAllConfirmation: model_.setConfirmingClearAll(false); break;
    case Action::saveEditing: model_.saveEditing(); break;
    case Action::cancelEditing: model_.cancelEditing(); break;
    case Action::moveToEdge: model_.moveToEdge(command.top, command.extend); break;
    case Action::moveSelection: model_.moveSelection(command.step, command.extend); break;
    case Action::choose: model_.choose(command.mode); break;
    case Action::chooseIndex: model_.choose(static_cast<std::int64_t>(command.index), command.mode); break;
    case Action::clearQuery: model_.setQuery(""); break;
    case Action::close: close(); break;
    case Action::cycleFilter: model_.cycleFilter(command.backwards); break;
    case Action::undoDelete: model_.undoDelete(); break;
    case Action::askToClearAll: model_.askToClearAll(); break;
    case Action::deleteSelected: model_.deleteSelected(); break;
    case Action::closeAndOpenSettings: {
        // The settings window takes the activation.
        close(false);
        // The copy keeps the callback alive if it calls setOpenSettings() while it runs.
        if (const auto callback = openSettings_) callback();
        break;
    }
    case Action::togglePinSelected: model_.togglePinSelected(); break;
    case Action::startEditing: model_.startEditing(); break;
    }
    // Separate from the action: a key can be consumed although it does nothing.
    return command.consumed;
}

} // namespace ostrel

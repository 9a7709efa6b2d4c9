#include "status/MemoryPanelController.h"

#include "panel/PanelFocus.h"
#include "status/StatusPanel.h"
#include "status/StatusPanelPlacement.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <utility>

namespace ostrel {

// Sees the key presses of every window of the application while the panel is shown: Escape closes
// the panel, and goes no further, unless the panel is held open.
class MemoryPanelController::EscapeMonitor final : public QObject {
public:
    explicit EscapeMonitor(MemoryPanelController& controller) : controller_(controller) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EscapeMonitor() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape || controller_.holdOpen != 0) return false;
        controller_.close();
        return true;
    }

private:
    MemoryPanelController& controller_;
};

MemoryPanelController::MemoryPanelController(QWidget* content, PanelDesktop& desktop, Scheduler& scheduler,
                                             Screens screens, PanelFocus* focus, QObject* parent)
    : QObject(parent), desktop_(desktop), scheduler_(scheduler), screens_(std::move(screens)), focus_(focus),
      panel_(std::make_unique<StatusPanel>(content)) {
    panel_->onResignKey = [this] {
        if (std::exchange(lateDeactivation_, false)) return;
        closeUnlessDragging();
    };
    panel_->onActivate = [this] { lateDeactivation_ = false; };
    // Later, once the content's layout has settled.
    panel_->onSizeChange = [this] { fit_ = scheduler_.after(std::chrono::milliseconds(0), [this] { fitToContent(); }); };
}

MemoryPanelController::~MemoryPanelController() {
    panel_->onResignKey = [] {};
    panel_->onSizeChange = [] {};
    escapeMonitor_.reset();
    clickWatch_.reset();
}

bool MemoryPanelController::isShown() const { return panel_->isVisible(); }

QSize MemoryPanelController::fittingSize() const {
    QWidget& content = panel_->content();
    const QSize hint = content.sizeHint().expandedTo(content.minimumSizeHint());
    const int width = std::clamp(hint.width(), content.minimumWidth(), content.maximumWidth());
    const int height = content.hasHeightForWidth() ? content.heightForWidth(width) : hint.height();
    return {std::max(width, 1), std::max(std::clamp(height, content.minimumHeight(), content.maximumHeight()), 1)};
}

void MemoryPanelController::show(const std::optional<QRect>& anchor) {
    const auto placement = StatusPanelPlacement::placementFor(fittingSize(), anchor, desktop_.pointer(), screens_());
    if (!placement) return;
    lateDeactivation_ = false;
    anchor_ = anchor;
    placement_ = placement;
    if (focus_ && !isShown()) front_ = focus_->opening();
    panel_->place(placement->frame);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    if (watching_) return;
    watching_ = true;
    clickWatch_ = desktop_.watchClicks([this](PanelDesktop::Button button) { outsideClick(button); });
    escapeMonitor_ = std::make_unique<EscapeMonitor>(*this);
}

void MemoryPanelController::close(Then then) {
    pendingStep_.cancel();
    pendingClose_ = false;
    lateDeactivation_ = false;
    if (!isShown() || closing_) return;
    if (focus_) {
        focus_->closing(front_, then == Then::giveFocusBack);
        if (then == Then::openHistory) focus_->handOver(front_);
    }
    // Hiding hands the activation on at once, which reports the panel's loss of it while it still
    // counts as shown: that is this close, not another.
    closing_ = true;
    clickWatch_.reset();
    escapeMonitor_.reset();
    watching_ = false;
    panel_->hide();
    closing_ = false;
    emit closed();
}

void MemoryPanelController::outsideClick(PanelDesktop::Button button) {
    // Presses on the panel, and on the icon it hangs from, belong to this program: the icon's own
    // click decides, and closing here first would let that click open the panel again.
    const QPoint at = desktop_.pointer();
    if (panel_->geometry().contains(at) || (anchor_ && anchor_->contains(at))) return;
    lateDeactivation_ = false;
    if (button == PanelDesktop::Button::right) {
        close(Then::leaveFocus);
    } else {
        closeUnlessDragging();
    }
}

void MemoryPanelController::closeUnlessDragging() {
    if (holdOpen != 0 || pendingClose_ || closing_ || !isShown()) return;
    // A press elsewhere or another window's activation: it keeps the activation.
    if (!desktop_.leftButtonDown()) {
        close(Then::leaveFocus);
        return;
    }
    // A press goes on that may become a drag towards the panel.
    const std::uint64_t dragsBefore = desktop_.dragCount();
    const int reachedBefore = dragsReached();
    pendingClose_ = true;
    pendingStep_ = scheduler_.after(std::chrono::milliseconds(0), [this, dragsBefore, reachedBefore] {
        lookAtButton(dragsBefore, reachedBefore);
    });
}

void MemoryPanelController::lookAtButton(std::uint64_t dragsBefore, int reachedBefore) {
    if (desktop_.leftButtonDown()) {
        pendingStep_ = scheduler_.after(pollInterval, [this, dragsBefore, reachedBefore] {
            lookAtButton(dragsBefore, reachedBefore);
        });
        return;
    }
    if (desktop_.dragCount() != dragsBefore) {
        // A drag began during the press: give its drop time to be counted.
        pendingStep_ = scheduler_.after(dropAllowance, [this, reachedBefore] { endWait(reachedBefore); });
        return;
    }
    endWait(reachedBefore);
}

void MemoryPanelController::endWait(int reachedBefore) {
    pendingClose_ = false;
    if (dragsReached() == reachedBefore) {
        close(Then::leaveFocus);
        return;
    }
    // The press that began the drag usually took the activation too, and Qt may tell of that only
    // now (it waits a moment for the focus to come back): that loss was judged with the press.
    lateDeactivation_ = panel_->isActiveWindow();
}

void MemoryPanelController::fitToContent() {
    if (!isShown()) return;
    const QRect frame = panel_->geometry();
    const QSize size = fittingSize();
    if (size == frame.size()) return;
    panel_->place(placement_ ? StatusPanelPlacement::fitted(frame, size, *placement_) : QRect(frame.topLeft(), size));
}

} // namespace ostrel

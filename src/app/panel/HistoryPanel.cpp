#include "panel/HistoryPanel.h"

#include "panel/PanelPlacement.h"
#include "panel/RoundedPanel.h"
#include "x11/X11WindowState.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace ostrel {

HistoryPanel::HistoryPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("historyPanel"));
    setWindowTitle(QStringLiteral("Clipboard History"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setFixedSize(PanelPlacement::panelSize);
    move(0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void HistoryPanel::setContent(QWidget* content) {
    content->setParent(this);
    layout()->addWidget(content);
}

void HistoryPanel::place(const QRect& frame) {
    placement_ = frame;
    setGeometry(frame);
}

bool HistoryPanel::event(QEvent* event) {
    if (event->type() == QEvent::Show) {
        // Sent before the window is mapped: a tool window alone still shows in some taskbars.
        keepOutOfTaskbar(winId());
        shapeRoundedPanel(*this, cornerRadius);
    }
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::Move && placement_ && isVisible() && pos() != placement_->topLeft()) {
        const QPoint place = placement_->topLeft();
        placement_.reset();
        move(place);
    }
    if (event->type() == QEvent::Hide) {
        placement_.reset();
        activationLoss_.stop();
    }
    if (event->type() == QEvent::WindowActivate) activationLoss_.stop();
    if (event->type() == QEvent::WindowDeactivate && isVisible()) activationLoss_.reported();
    return result;
}

void HistoryPanel::paintEvent(QPaintEvent*) { paintRoundedPanel(*this, cornerRadius); }

void HistoryPanel::mousePressEvent(QMouseEvent* event) {
    // A press that no child took lands on the background, where a drag moves the panel. The panel
    // follows the pointer itself: a window manager's move would take the pointer and the keyboard
    // from it, and a panel that is no longer active closes.
    if (event->button() == Qt::LeftButton) drag_ = Drag{event->globalPosition().toPoint(), pos(), false};
}

void HistoryPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint offset = event->globalPosition().toPoint() - drag_->pointer;
    if (!drag_->moving && offset.manhattanLength() < QApplication::startDragDistance()) return;
    drag_->moving = true;
    placement_.reset();
    move(drag_->window + offset);
}

void HistoryPanel::mouseReleaseEvent(QMouseEvent*) { drag_.reset(); }

} // namespace ostrel

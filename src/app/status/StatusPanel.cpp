/*
 * Wraps the owner's content in a rounded window and turns window events into the owner's
 * callbacks. `place` records the frame it sets, and `event` compares later moves with it. Qt's own
 * handling runs before the callbacks, and a loss of activation goes through `activationLoss_`
 * first.
 */
#include "status/StatusPanel.h"

#include "panel/RoundedPanel.h"
#include "x11/X11WindowState.h"

#include <QEvent>
#include <QVBoxLayout>

namespace ostrel {

StatusPanel::StatusPanel(QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), content_(content) {
    setObjectName(QStringLiteral("statusPanel"));
    setWindowTitle(QStringLiteral("Ostrel"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The owner sizes the panel to its content; the layout only fills it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // As a child, the content is deleted with the panel.
    content_->setParent(this);
    layout->addWidget(content_);
}

void StatusPanel::place(const QRect& frame) {
    placement_ = frame;
    setGeometry(frame);
}

bool StatusPanel::event(QEvent* event) {
    // Sent before the window is mapped.
    if (event->type() == QEvent::Show) keepOutOfTaskbar(winId());
    // A resize while hidden needs no shaping, since the next Show does it.
    if (event->type() == QEvent::Show || (event->type() == QEvent::Resize && isVisible())) {
        shapeRoundedPanel(*this, cornerRadius);
    }
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
        if (placement_ && isVisible() && pos() != placement_->topLeft()) {
            const QPoint place = placement_->topLeft();
            // Forgotten before the move, which can send another Move event: the panel corrects its
            // place once and does not contend with the window manager.
            placement_.reset();
            move(place);
        }
        break;
    case QEvent::Hide:
        placement_.reset();
        activationLoss_.stop();
        break;
    case QEvent::LayoutRequest: {
        // Called through a copy, so the owner may replace the callback while it runs.
        const auto callback = onSizeChange;
        callback();
        break;
    }
    case QEvent::WindowActivate: {
        activationLoss_.stop();
        const auto callback = onActivate;
        callback();
        break;
    }
    case QEvent::WindowDeactivate:
        // A panel already hidden reports no loss, and Hide stops one still being waited on.
        if (isVisible()) activationLoss_.reported();
        break;
    default: break;
    }
    return result;
}

void StatusPanel::paintEvent(QPaintEvent*) { paintRoundedPanel(*this, cornerRadius); }

} // namespace ostrel

#include "settings/SettingsWindowController.h"

#include "window/WindowPlacement.h"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ostrel {

SettingsWindowController::SettingsWindowController(MakeView makeView, QObject* parent)
    : QObject(parent), makeView_(std::move(makeView)) {}

SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::show() {
    if (!window_) build();
    fit();
    centreOnScreen(*window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void SettingsWindowController::build() {
    window_ = makeFixedWindow(QStringLiteral("Ostrel Settings"), 0);
    scroll_ = new QScrollArea(window_.get());
    scroll_->setObjectName(QStringLiteral("settingsScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    page_ = new QWidget;
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(margin, margin, margin, margin);
    if (makeView_) column->addWidget(makeView_().release());
    scroll_->setWidget(page_);
    window_->layout()->addWidget(scroll_);
    // Rows that appear or go change the form's height: the window follows.
    page_->installEventFilter(this);
}

void SettingsWindowController::fit() {
    const QSize form = page_->sizeHint();
    // The whole form always takes its height, so that it scrolls rather than squeezes.
    page_->setMinimumHeight(form.height());
    const QSize size = fittedSize(form, screenUnderPointer().availableGeometry(), frameHeight(*window_),
                                  scroll_->verticalScrollBar()->sizeHint().width());
    if (scroll_->size() != size) scroll_->setFixedSize(size);
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == page_ && event->type() == QEvent::LayoutRequest) fit();
    return QObject::eventFilter(watched, event);
}

} // namespace ostrel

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
    // Until the frame is known, the window's size and place are guessed around a usual one.
    awaitingFrame_ = !frameIsKnown(*window_);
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
    // The window manager tells the frame once the window is mapped.
    window_->installEventFilter(this);
}

void SettingsWindowController::fit(bool frameJustKnown) {
    const QSize form = page_->sizeHint();
    // The whole form always takes its height, so that it scrolls rather than squeezes.
    page_->setMinimumHeight(form.height());
    const bool shown = window_->isVisible();
    QScreen* screen = shown ? window_->screen() : nullptr;
    const QRect area = (screen != nullptr ? *screen : screenUnderPointer()).availableGeometry();
    const QSize size = fittedSize(form, area, frameHeight(*window_), scroll_->verticalScrollBar()->sizeHint().width());
    const bool resized = scroll_->size() != size;
    if (resized) scroll_->setFixedSize(size);
    // Where the user put the window stays theirs until it changes size. The window takes the scroll
    // area's size (it has no margin) once its layout next runs.
    if (shown && frameIsKnown(*window_) && (resized || frameJustKnown)) keepWithin(*window_, size, area);
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == page_ && event->type() == QEvent::LayoutRequest) fit();
    if (watched == window_.get() && awaitingFrame_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize) && frameIsKnown(*window_)) {
        awaitingFrame_ = false;
        fit(true);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ostrel

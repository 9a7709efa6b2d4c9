#include "settings/SettingsWindowController.h"

#include "WindowPlacement.h"

#include <QLayout>

namespace ostrel {

SettingsWindowController::SettingsWindowController(MakeView makeView, QObject* parent)
    : QObject(parent), makeView_(std::move(makeView)) {}

SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::show() {
    if (!window_) {
        window_ = makeFixedWindow(QStringLiteral("Ostrel Settings"), 20);
        if (makeView_) window_->layout()->addWidget(makeView_().release());
        window_->adjustSize();
    }
    centreOnScreen(*window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace ostrel

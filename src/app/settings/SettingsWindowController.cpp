#include "settings/SettingsWindowController.h"

#include "WindowPlacement.h"

#include <QVBoxLayout>

namespace ostrel {

SettingsWindowController::SettingsWindowController(MakeView makeView, QObject* parent)
    : QObject(parent), makeView_(std::move(makeView)) {}

SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::show() {
    if (!window_) {
        window_ = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                         Qt::WindowCloseButtonHint);
        window_->setWindowTitle(QStringLiteral("Ostrel Settings"));
        window_->setObjectName(QStringLiteral("settingsWindow"));
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        if (makeView_) layout->addWidget(makeView_().release());
        window_->adjustSize();
    }
    centreOnScreen(*window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace ostrel

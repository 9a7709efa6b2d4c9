/*
 * Checks a reported loss against the server's focus, again by timer while the panel still holds
 * it, and runs the callback once the focus is gone.
 */
#include "panel/ActivationLoss.h"

#include "x11/X11WindowState.h"

#include <QWidget>

namespace ostrel {

ActivationLoss::ActivationLoss(QWidget& panel, std::function<void()> lost) : panel_(panel), lost_(std::move(lost)) {
    look_.setInterval(lookIntervalMs);
    QObject::connect(&look_, &QTimer::timeout, [this] { check(); });
}

void ActivationLoss::reported() {
    look_.stop();
    check();
}

void ActivationLoss::check() {
    if (!panel_.isVisible()) {
        // A panel already hidden ends the looking without the callback.
        look_.stop();
        return;
    }
    if (holdsInputFocus(panel_.winId())) {
        look_.start();
        return;
    }
    look_.stop();
    // The callback may hide the panel; run a copy.
    const auto lost = lost_;
    lost();
}

} // namespace ostrel

#include "shell/SystemTrayIcon.h"

namespace ostrel {

SystemTrayIcon::SystemTrayIcon() {
    QObject::connect(&tray_, &QSystemTrayIcon::activated, &tray_, [this](QSystemTrayIcon::ActivationReason reason) {
        // Every press on the icon is a click: a second one soon after the first comes as a double
        // click, and it closes the panel the first one opened.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) onClick();
    });
}

std::optional<QRect> SystemTrayIcon::geometry() const {
    const QRect rect = tray_.geometry();
    if (!rect.isValid() || rect.isEmpty()) return std::nullopt;
    return rect;
}

} // namespace ostrel

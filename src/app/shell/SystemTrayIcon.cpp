#include "shell/SystemTrayIcon.h"

namespace ostrel {

SystemTrayIcon::SystemTrayIcon() {
    QObject::connect(&tray_, &QSystemTrayIcon::activated, &tray_, [this](QSystemTrayIcon::ActivationReason reason) {
        if (isClick(reason)) onClick();
    });
}

bool SystemTrayIcon::isClick(QSystemTrayIcon::ActivationReason reason) {
    return reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick;
}

std::optional<QRect> SystemTrayIcon::geometry() const {
    const QRect rect = tray_.geometry();
    if (!rect.isValid() || rect.isEmpty()) return std::nullopt;
    return rect;
}

} // namespace ostrel

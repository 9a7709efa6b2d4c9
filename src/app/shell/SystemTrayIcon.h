#pragma once

#include "shell/TrayIcon.h"

#include <QSystemTrayIcon>

namespace ostrel {

// The tray icon through Qt: a StatusNotifierItem where the desktop offers one, else an XEmbed icon
// in the tray host's window. Qt keeps the icon's own window to itself, so files cannot be dropped on
// it; the status panel takes them once it is open.
class SystemTrayIcon final : public TrayIcon {
public:
    SystemTrayIcon();

    void setIcon(const QIcon& icon) override { tray_.setIcon(icon); }
    QIcon icon() const override { return tray_.icon(); }
    void setToolTip(const QString& text) override { tray_.setToolTip(text); }
    void setContextMenu(QMenu* menu) override { tray_.setContextMenu(menu); }
    void show() override { tray_.show(); }
    std::optional<QRect> geometry() const override;

    // Whether Qt's report of a press on the icon is a left click. A second click soon after the first
    // comes as a double click; it is a click all the same, and closes the panel the first one opened.
    static bool isClick(QSystemTrayIcon::ActivationReason reason);

private:
    QSystemTrayIcon tray_;
};

} // namespace ostrel

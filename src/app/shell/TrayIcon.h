#pragma once

#include <QIcon>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QMenu;

namespace ostrel {

// The program's icon in the desktop's tray (SystemTrayIcon in the program). Main thread only.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual QIcon icon() const = 0;
    virtual void setToolTip(const QString& text) = 0;
    // What a right click (or the tray's menu gesture) shows; the caller keeps the menu alive.
    virtual void setContextMenu(QMenu* menu) = 0;
    virtual void show() = 0;
    // The icon's rectangle in global coordinates; absent when the tray host does not tell it.
    virtual std::optional<QRect> geometry() const = 0;

    // A left click on the icon.
    std::function<void()> onClick = [] {};
};

} // namespace ostrel

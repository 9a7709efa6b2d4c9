#pragma once

#include "shell/TrayBackdrop.h"

#include <QIcon>
#include <QList>
#include <QRect>
#include <QString>
#include <QUrl>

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
    // A tray host is there to show the icon.
    virtual bool isHosted() const = 0;
    // The icon has found its place: the tray has taken it in (or has not within a short time), or
    // there is nothing to wait for (no tray, or a host that draws the icon itself). Before that,
    // geometry() need not be where the icon shows.
    virtual bool isPlaced() const = 0;
    // What the icon is drawn over, read afresh.
    virtual TrayBackdrop backdrop() const = 0;

    // A left click on the icon.
    std::function<void()> onClick = [] {};
    // Told once the icon is placed, and whenever what it is drawn over may have changed.
    std::function<void()> onPlaced = [] {};
    std::function<void()> onBackdropChanged = [] {};
    // Files dragged onto the icon, where the tray shows it in a window of this program: a drag that
    // carries files entered it; files were dropped on it (their local file URLs).
    std::function<void()> onDragEnter = [] {};
    std::function<void(const QList<QUrl>& files)> onDrop = [](const QList<QUrl>&) {};
};

} // namespace ostrel

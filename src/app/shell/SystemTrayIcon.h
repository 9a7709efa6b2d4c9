#pragma once

#include "shell/StatusItemDropTarget.h"
#include "shell/TrayIcon.h"
#include "x11/X11SystemTrayWatch.h"
#include "xdg/DesktopColorScheme.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>

namespace ostrel {

// The tray icon through Qt: a StatusNotifierItem where the desktop offers one, else an XEmbed icon
// in the tray host's window. The XEmbed icon is a window of this program that the tray takes in: it
// is found as the window that showing the icon made, at the icon's rectangle; the icon counts as
// placed once the tray has taken that window in and it has stopped moving (or after
// `placementLimit`, and then what it is drawn over is told again when the tray takes it in, up to
// `embeddingLimit`), it takes dropped files, and the tray's background is read under it. A
// StatusNotifierItem's host draws the icon in a window of its own: nothing can be dropped on it,
// and the desktop's light or dark preference stands for what it is drawn over. What the icon is drawn
// over is told again when a new tray takes the icon in (once it has settled there, as at the first
// placing), when the tray asks for other colours, and when the desktop's light or dark preference
// changes.
class SystemTrayIcon final : public TrayIcon {
public:
    static constexpr std::chrono::milliseconds placementLimit{2000};
    static constexpr std::chrono::milliseconds embeddingLimit{10000};
    static constexpr std::chrono::milliseconds placementPoll{25};

    SystemTrayIcon();
    ~SystemTrayIcon() override;

    void setIcon(const QIcon& icon) override { tray_.setIcon(icon); }
    QIcon icon() const override { return tray_.icon(); }
    void setToolTip(const QString& text) override { tray_.setToolTip(text); }
    void setContextMenu(QMenu* menu) override { tray_.setContextMenu(menu); }
    // Shows the icon; again, to a tray that has come since it was first shown.
    void show() override;
    std::optional<QRect> geometry() const override;
    bool isHosted() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    bool isPlaced() const override { return placed_; }
    TrayBackdrop backdrop() const override;

    // Whether Qt's report of a press on the icon is a left click. A second click soon after the first
    // comes as a double click; it is a click all the same, and closes the panel the first one opened.
    static bool isClick(QSystemTrayIcon::ActivationReason reason);

private:
    // A new tray manager is taking the icon in, in a window Qt makes for it.
    void trayChanged();
    // The icon's window in a new tray: the one the tray has taken in, where the icon is; null before
    // there is one.
    QWidget* iconWindow() const;
    void watchDrops();
    void lookAtPlace();
    void place();
    // The tray's background as the screen shows it under the icon.
    std::optional<QColor> backgroundUnderIcon() const;

    QSystemTrayIcon tray_;
    DesktopColorScheme colorScheme_;
    X11SystemTrayWatch trayWatch_;
    QPointer<QWidget> window_;
    std::unique_ptr<StatusItemDropTarget> dropTarget_;
    QTimer placing_;
    std::chrono::steady_clock::time_point placingSince_{};
    std::optional<QRect> lastPlace_;
    bool placed_ = false;
    // Looking for the icon in a new tray: its window may not be there yet.
    bool reembedding_ = false;
};

} // namespace ostrel

/*
 * Shows the icon through Qt and works out when it has come to rest in the tray. show() looks for a
 * window that Qt made for the icon; without one the icon counts as placed at once, otherwise a
 * timer polls until the tray holds the window still or a limit passes. A change of tray manager
 * starts the same polling again, this time searching for the new window. The outcome is told
 * through onPlaced, and through onBackdropChanged when the surroundings must be read anew.
 */
#include "shell/SystemTrayIcon.h"

#include "LogCategories.h"
#include "shell/TrayIconColour.h"
#include "x11/X11SystemTray.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSet>

namespace ostrel {

SystemTrayIcon::SystemTrayIcon() {
    QObject::connect(&tray_, &QSystemTrayIcon::activated, &tray_, [this](QSystemTrayIcon::ActivationReason reason) {
        if (isClick(reason)) onClick();
    });
    colorScheme_.onChanged = [this] { onBackdropChanged(); };
    trayWatch_.onColoursChanged = [this] { onBackdropChanged(); };
    trayWatch_.onManagerChanged = [this] { trayChanged(); };
    placing_.setInterval(placementPoll);
    QObject::connect(&placing_, &QTimer::timeout, &tray_, [this] { lookAtPlace(); });
}

SystemTrayIcon::~SystemTrayIcon() {
    // The watchers' callbacks capture this object, so they are emptied before its members are
    // destroyed.
    colorScheme_.onChanged = [] {};
    trayWatch_.onColoursChanged = [] {};
    trayWatch_.onManagerChanged = [] {};
    dropTarget_.reset();
}

void SystemTrayIcon::show() {
    // Showing a visible icon would change nothing, so it is hidden first.
    if (tray_.isVisible()) tray_.hide();
    dropTarget_.reset();
    window_.clear();
    placed_ = false;
    reembedding_ = false;
    // Any top-level window missing from this list after tray_.show() was made by showing the icon.
    const QWidgetList before = QApplication::topLevelWidgets();
    const QSet<QWidget*> known(before.begin(), before.end());
    tray_.show();
    // Under an XEmbed tray, showing the icon made a window of this program at the icon's rectangle.
    if (const auto rect = geometry()) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (known.contains(window) || !window->windowHandle()) continue;
            if (QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) == *rect) window_ = window;
        }
    }
    if (!window_) {
        // A host that draws the icon itself, or no tray: nothing to wait for.
        place();
        return;
    }
    watchDrops();
    placingSince_ = std::chrono::steady_clock::now();
    lastPlace_.reset();
    placing_.start();
}

void SystemTrayIcon::trayChanged() {
    if (!tray_.isVisible()) return;
    qCDebug(logPanel, "a new tray is taking the icon in");
    dropTarget_.reset();
    window_.clear();
    // placed_ keeps its value: for an icon already placed, settling in the new tray reports
    // onBackdropChanged and not a second onPlaced.
    reembedding_ = true;
    placingSince_ = std::chrono::steady_clock::now();
    lastPlace_.reset();
    placing_.start();
}

QWidget* SystemTrayIcon::iconWindow() const {
    // The window of this program that the tray holds where Qt says the icon is.
    const auto rect = geometry();
    if (!rect) return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The handle is tested first, because winId() would create a native window for a widget
        // that has none.
        if (!window->windowHandle() || !X11SystemTray::isEmbedded(window->winId())) continue;
        if (X11SystemTray::screenRect(window->winId()) == rect) return window;
    }
    return nullptr;
}

void SystemTrayIcon::watchDrops() {
    dropTarget_ = std::make_unique<StatusItemDropTarget>(
        *window_, [this] { onDragEnter(); }, [this](const QList<QUrl>& files) { onDrop(files); });
}

void SystemTrayIcon::lookAtPlace() {
    // Qt may make the new window some polls after the tray change, so the search repeats until it
    // is found.
    if (reembedding_ && !window_) {
        window_ = iconWindow();
        if (window_) watchDrops();
    }
    const std::optional<QRect> now = geometry();
    const bool embedded = window_ && X11SystemTray::isEmbedded(window_->winId());
    // Taken in, and where the tray keeps it: the tray may still move its own window as it makes room.
    const bool settled = embedded && now && now == lastPlace_;
    // Settling takes two looks in a row, 25 ms apart, with the same rectangle. The first look
    // cannot settle, as lastPlace_ was reset when polling started.
    lastPlace_ = now;
    const auto waited = std::chrono::steady_clock::now() - placingSince_;
    // The second case is a window that was destroyed while it was being placed: nothing is left to
    // wait for.
    if (settled || (!window_ && !reembedding_)) {
        placing_.stop();
        reembedding_ = false;
        // Placed late, by the limit, or in a new tray: the tray's background can be read only now.
        if (placed_) onBackdropChanged();
        place();
        return;
    }
    // At 2000 ms the icon counts as placed even if it has not settled, but polling goes on. If it
    // settles at 3000 ms, the branch above reports the backdrop again; at 10000 ms the polling
    // stops.
    if (waited >= placementLimit) place();
    if (waited >= embeddingLimit) {
        placing_.stop();
        reembedding_ = false;
    }
}

void SystemTrayIcon::place() {
    // Several paths lead here, so this keeps onPlaced to one call for each show().
    if (placed_) return;
    placed_ = true;
    if (const auto rect = geometry()) {
        qCDebug(logPanel, "the tray icon is at %d,%d %dx%d%s", rect->x(), rect->y(), rect->width(), rect->height(),
                window_ && !X11SystemTray::isEmbedded(window_->winId()) ? ", not yet taken in by the tray" : "");
    }
    onPlaced();
}

bool SystemTrayIcon::isClick(QSystemTrayIcon::ActivationReason reason) {
    return reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick;
}

std::optional<QRect> SystemTrayIcon::geometry() const {
    const QRect rect = tray_.geometry();
    if (!rect.isValid() || rect.isEmpty()) return std::nullopt;
    return rect;
}

TrayBackdrop SystemTrayIcon::backdrop() const {
    return TrayBackdrop{
        .foreground = X11SystemTray::iconColour(),
        .background = backgroundUnderIcon(),
        .darkDesktop = colorScheme_.prefersDark(),
    };
}

std::optional<QColor> SystemTrayIcon::backgroundUnderIcon() const {
    // Until the tray holds the window, the pixels at the icon's rectangle need not be the tray's.
    if (!window_ || !placed_ || !X11SystemTray::isEmbedded(window_->winId())) return std::nullopt;
    const auto rect = geometry();
    QScreen* screen = rect ? QGuiApplication::screenAt(rect->center()) : nullptr;
    if (!screen) return std::nullopt;
    // From global to screen coordinates: an icon at x 1930 on a screen that starts at 1920 is
    // grabbed at 10.
    const QPoint at = rect->topLeft() - screen->geometry().topLeft();
    const QImage shot = screen->grabWindow(0, at.x(), at.y(), rect->width(), rect->height()).toImage();
    // The icon as the tray's window draws it: centred in its rectangle.
    QImage drawn(shot.size(), QImage::Format_ARGB32_Premultiplied);
    // With the shot's pixel ratio the icon lands on the same pixels as in the shot: at ratio 2, a
    // 24 by 24 rectangle covers 48 by 48 pixels.
    drawn.setDevicePixelRatio(shot.devicePixelRatio());
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    tray_.icon().paint(&painter, QRect(QPoint(0, 0), rect->size()));
    painter.end();
    return TrayIconColour::backgroundUnder(shot, drawn);
}

} // namespace ostrel

#include "shell/StatusItem.h"

#include "LogCategories.h"
#include "memory/MemoryModel.h"
#include "shell/TrayIcon.h"
#include "shell/TrayIconColour.h"
#include "status/MemoryPanelController.h"
#include "status/MenuBarIcon.h"

#include <QGuiApplication>
#include <QPalette>

#include <utility>

namespace ostrel {

StatusItem::StatusItem(TrayIcon& tray, MemoryModel& memory, MemoryPanelController& panel,
                       std::function<void()> refreshPermissions)
    : tray_(tray), memory_(memory), panel_(panel), refreshPermissions_(std::move(refreshPermissions)) {
    tray_.onClick = [this] { toggleMemoryPopover(); };
    tray_.onPlaced = [this] { placed(); };
    tray_.onBackdropChanged = [this] { updateInk(); };
    memory_.onPressureChange = [this](MemoryPressure pressure) { updateIcon(pressure); };
    closed_ = QObject::connect(&panel_, &MemoryPanelController::closed, [this] { memory_.stopSampling(); });
    withDot_ = memory_.pressure() != MemoryPressure::normal;
    updateInk();
}

StatusItem::~StatusItem() {
    tray_.onClick = [] {};
    tray_.onPlaced = [] {};
    tray_.onBackdropChanged = [] {};
    memory_.onPressureChange = [](MemoryPressure) {};
    QObject::disconnect(closed_);
}

void StatusItem::updateIcon(MemoryPressure pressure) {
    withDot_ = pressure != MemoryPressure::normal;
    showIcon();
}

void StatusItem::updatePausedLook(bool paused) {
    paused_ = paused;
    showIcon();
}

void StatusItem::updateInk() {
    const TrayBackdrop backdrop = tray_.backdrop();
    const QColor ink = TrayIconColour::choose(backdrop, QGuiApplication::palette().color(QPalette::Window));
    if (ink != ink_) {
        qCDebug(logPanel, "the tray icon is drawn in %s (tray colour %s, background %s)", qPrintable(ink.name()),
                backdrop.foreground ? qPrintable(backdrop.foreground->name()) : "none",
                backdrop.background ? qPrintable(backdrop.background->name()) : "unknown");
    }
    ink_ = ink;
    showIcon();
}

void StatusItem::showIcon() {
    const QIcon& icon = MenuBarIcon::inInk(withDot_, paused_, ink_);
    // The memory model reports the pressure after every refresh, changed or not.
    if (tray_.icon().cacheKey() == icon.cacheKey()) return;
    tray_.setIcon(icon);
    tray_.setToolTip(MenuBarIcon::accessibleName(withDot_));
}

void StatusItem::placed() {
    // The tray's background under the icon can be read now.
    updateInk();
    if (std::exchange(panelDue_, false)) openMemoryPanel();
}

void StatusItem::toggleMemoryPopover() {
    if (panel_.isShown()) {
        panel_.close();
    } else {
        openMemoryPanel();
    }
}

void StatusItem::openMemoryPanel() {
    if (!tray_.isPlaced()) {
        panelDue_ = true;
        return;
    }
    if (panel_.isShown()) return;
    refreshPermissions_();
    MemoryPanelController& panel = panel_;
    memory_.startSampling([&panel] { return panel.isShown(); });
    panel_.show(tray_.geometry());
    // The tray may have changed its look since the icon was placed; reading it (a round trip to the X
    // server and a grab of the pixels under the icon) waits until the panel is on its way.
    updateInk();
}

} // namespace ostrel

#include "shell/StatusItem.h"

#include "memory/MemoryModel.h"
#include "shell/TrayIcon.h"
#include "status/MemoryPanelController.h"
#include "status/MenuBarIcon.h"

namespace ostrel {

StatusItem::StatusItem(TrayIcon& tray, MemoryModel& memory, MemoryPanelController& panel,
                       std::function<void()> refreshPermissions)
    : tray_(tray), memory_(memory), panel_(panel), refreshPermissions_(std::move(refreshPermissions)) {
    tray_.onClick = [this] { toggleMemoryPopover(); };
    memory_.onPressureChange = [this](MemoryPressure pressure) { updateIcon(pressure); };
    panel_.onClose = [this] { memory_.stopSampling(); };
    withDot_ = memory_.pressure() != MemoryPressure::normal;
    showIcon();
}

StatusItem::~StatusItem() {
    tray_.onClick = [] {};
    memory_.onPressureChange = [](MemoryPressure) {};
    panel_.onClose = [] {};
}

void StatusItem::updateIcon(MemoryPressure pressure) {
    withDot_ = pressure != MemoryPressure::normal;
    showIcon();
}

void StatusItem::updatePausedLook(bool paused) {
    paused_ = paused;
    showIcon();
}

void StatusItem::showIcon() {
    const QIcon& icon = paused_ ? MenuBarIcon::dimmed(withDot_) : withDot_ ? MenuBarIcon::imageWithDot() : MenuBarIcon::image();
    // The memory model reports the pressure after every refresh, changed or not.
    if (tray_.icon().cacheKey() == icon.cacheKey()) return;
    tray_.setIcon(icon);
    tray_.setToolTip(MenuBarIcon::accessibleName(withDot_));
}

void StatusItem::toggleMemoryPopover() {
    if (panel_.isShown()) {
        panel_.close();
    } else {
        openMemoryPanel();
    }
}

void StatusItem::openMemoryPanel() {
    if (panel_.isShown()) return;
    refreshPermissions_();
    MemoryPanelController& panel = panel_;
    memory_.startSampling([&panel] { return panel.isShown(); });
    panel_.show(tray_.geometry());
}

} // namespace ostrel

#pragma once

#include "memory/MemoryPressure.h"

#include <QColor>
#include <QMetaObject>

#include <functional>

namespace ostrel {

class MemoryModel;
class MemoryPanelController;
class TrayIcon;

// The tray icon and the status panel it opens: the icon shows a dot while memory is under pressure
// and is dimmed while the history is paused, drawn in an ink that stands out on the tray; a click
// opens the panel under the icon, or closes it. The memory list is refreshed exactly while the panel
// is open, however it was closed. Main thread only; everything it is given must outlive it.
class StatusItem {
public:
    // Shows the icon for the memory's pressure at once and keeps it up to date; `refreshPermissions`
    // is called each time the panel opens.
    StatusItem(TrayIcon& tray, MemoryModel& memory, MemoryPanelController& panel,
               std::function<void()> refreshPermissions);
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    // The icon with the dot above normal pressure, without it at normal pressure. The tray is given
    // a new icon only when another one is due.
    void updateIcon(MemoryPressure pressure);
    // Dims the icon while the history is paused.
    void updatePausedLook(bool paused);
    // What a click on the icon does: closes the open panel, else opens it.
    void toggleMemoryPopover();
    // Opens the panel under the icon (under the pointer when the tray does not tell where the icon
    // is) and starts refreshing the memory list; nothing when it is open. Before the icon has found
    // its place in the tray, the panel opens once it has.
    void openMemoryPanel();

    // The ink the icon is drawn in now.
    const QColor& ink() const { return ink_; }

private:
    void placed();
    // Chooses the ink for what the icon is drawn over now.
    void updateInk();
    void showIcon();

    TrayIcon& tray_;
    MemoryModel& memory_;
    MemoryPanelController& panel_;
    std::function<void()> refreshPermissions_;
    QMetaObject::Connection closed_;
    QColor ink_;
    bool withDot_ = false;
    bool paused_ = false;
    bool panelDue_ = false;
};

} // namespace ostrel

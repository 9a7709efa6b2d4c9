#pragma once

#include "base/Observers.h"
#include "clip/StoreStats.h"
#include "keys/ShortcutChecker.h"
#include "settings/PermissionProbe.h"

#include <functional>

namespace ostrel {

// The permissions, the history's saved statistics and the shortcut checker, as the settings window and
// the history panel read them. Observers are told only when a value really changes. Main thread only.
class AppStatus {
public:
    enum class Field { accessibilityGranted, clipboardAccess, stats };

    // Reads both permissions from `probe`, which must outlive the object; the statistics start at zero.
    AppStatus(const PermissionProbe& probe, ShortcutChecker checker);
    AppStatus(const AppStatus&) = delete;
    AppStatus& operator=(const AppStatus&) = delete;

    bool accessibilityGranted() const { return accessibilityGranted_; }
    void setAccessibilityGranted(bool granted);

    ClipboardAccess clipboardAccess() const { return clipboardAccess_; }
    void setClipboardAccess(ClipboardAccess access);

    const StoreStats& stats() const { return stats_; }
    void setStats(const StoreStats& stats);

    const ShortcutChecker& shortcutChecker() const { return shortcutChecker_; }

    // Reads both permissions again.
    void refreshPermissions();

    [[nodiscard]] Subscription observe(std::function<void(Field)> observer);

private:
    const PermissionProbe& probe_;
    bool accessibilityGranted_;
    ClipboardAccess clipboardAccess_;
    StoreStats stats_;
    const ShortcutChecker shortcutChecker_;
    Observers<Field> observers_;
};

} // namespace ostrel

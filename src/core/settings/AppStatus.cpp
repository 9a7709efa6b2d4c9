/*
 * Keeps the last known permission states and store statistics, and notifies observers with the
 * changed field only when a value really differs, after storing it.
 */
#include "settings/AppStatus.h"

#include <utility>

namespace ostrel {

// Probing here gives the first refresh a baseline, so it announces only what changed since
// construction.
AppStatus::AppStatus(const PermissionProbe& probe, ShortcutChecker checker)
    : probe_(probe),
      accessibilityGranted_(probe.accessibilityTrusted()),
      clipboardAccess_(probe.clipboardAccess()),
      shortcutChecker_(std::move(checker)) {}

void AppStatus::setAccessibilityGranted(bool granted) {
    if (granted == accessibilityGranted_) return;
    accessibilityGranted_ = granted;
    observers_.notify(Field::accessibilityGranted);
}

void AppStatus::setClipboardAccess(ClipboardAccess access) {
    if (access == clipboardAccess_) return;
    clipboardAccess_ = access;
    observers_.notify(Field::clipboardAccess);
}

void AppStatus::setStats(const StoreStats& stats) {
    if (stats == stats_) return;
    stats_ = stats;
    observers_.notify(Field::stats);
}

// When both changed, accessibility is announced before the clipboard is probed.
void AppStatus::refreshPermissions() {
    setAccessibilityGranted(probe_.accessibilityTrusted());
    setClipboardAccess(probe_.clipboardAccess());
}

// The observer must not be empty: calling an empty std::function throws, at the first notification
// rather than here.
Subscription AppStatus::observe(std::function<void(Field)> observer) {
    return observers_.add([observer = std::move(observer)](const Field& field) { observer(field); });
}

} // namespace ostrel

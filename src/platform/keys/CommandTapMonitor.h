#pragma once

#include "keys/CommandTapFeed.h"
#include "keys/GestureTrigger.h"

#include <QObject>
#include <QTimer>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

namespace ostrel {

class PermissionProbe;
class X11Keyboard;
class XcbEventPump;

// Opens the history when ⌘ (Ctrl) is pressed alone three times in quick succession, in any
// application. It watches the raw key and button events of the whole desktop (XInput 2 raw events on
// the root window, on a private connection) and keeps which modifier keys are held, so the state of
// Caps Lock and Num Lock plays no part: only pressing a key does. A press of any other key or of the
// left or right mouse button ends a series, and so does ⌘ used with another key.
class CommandTapMonitor : public QObject, public GestureTrigger {
public:
    // `permissions` must outlive the monitor. `action` runs on the main thread when the gesture completes.
    CommandTapMonitor(const PermissionProbe& permissions, std::function<void()> action);
    ~CommandTapMonitor() override;

    // Starts watching. Call only while not installed; then call `waitForTrust()` when the desktop
    // does not let the program watch keys yet.
    void install() override;
    // Every 3 s (give or take a second) asks whether watching is allowed; once it is, watches anew.
    void waitForTrust() override;
    // Stops watching and waiting, and forgets any series in progress.
    void stop() override;

    bool isInstalled() const override { return installed_; }
    bool isWaitingForTrust() const { return trustTimer_.isActive(); }
    // Whether the desktop's events actually arrive (false without XInput 2.2).
    bool isWatching() const;

private:
    void removeMonitors();
    void handle(const xcb_generic_event_t& event);
    void modifierKey(xcb_keycode_t keycode, bool pressed, double time);
    double seconds(xcb_timestamp_t time);

    const PermissionProbe& permissions_;
    std::function<void()> action_;
    CommandTapFeed feed_;
    bool installed_ = false;
    QTimer trustTimer_;
    std::unique_ptr<XcbEventPump> connection_;
    std::unique_ptr<X11Keyboard> keyboard_;
    std::uint8_t xinputOpcode_ = 0;
    std::bitset<256> heldModifiers_;
    std::optional<double> lastKeyDownAt_;
    std::optional<xcb_timestamp_t> lastServerTime_;
    std::int64_t milliseconds_ = 0;
};

} // namespace ostrel

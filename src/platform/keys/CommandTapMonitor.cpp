/*
 * Turns raw key and button events of the X server into calls of the action when the tap gesture
 * completes. install() opens a connection of its own and selects the events; handle() then sorts
 * them, modifier keys going through modifierKey() and other presses straight to the feed as
 * interruptions. The feed judges the series from the held modifiers and from times that seconds()
 * derives from the server's clock. While permission is lacking, a timer keeps asking and rebuilds
 * the connection once it is granted.
 */
#include "keys/CommandTapMonitor.h"

#include "settings/PermissionProbe.h"
#include "x11/X11Keyboard.h"
#include "x11/XcbEventPump.h"
#include "x11/XcbPointer.h"

#include <xcb/xinput.h>

#include <limits>

namespace ostrel {
namespace {

// X numbers the pointer buttons from 1: left, middle, right.
constexpr std::uint32_t leftButton = 1;
constexpr std::uint32_t rightButton = 3;

} // namespace

CommandTapMonitor::CommandTapMonitor(const PermissionProbe& permissions, std::function<void()> action)
    : permissions_(permissions), action_(std::move(action)) {
    trustTimer_.setInterval(3000);
    trustTimer_.setTimerType(Qt::VeryCoarseTimer); // within a second either way
    connect(&trustTimer_, &QTimer::timeout, this, [this] {
        if (!permissions_.accessibilityTrusted()) return;
        trustTimer_.stop();
        // The old connection goes first, so that a failed install() leaves the monitor without
        // one.
        removeMonitors();
        install();
    });
}

// Defined here, where X11Keyboard and XcbEventPump are complete types; the unique_ptr members
// cannot be destroyed with the forward declarations of the header.
CommandTapMonitor::~CommandTapMonitor() = default;

bool CommandTapMonitor::isWatching() const { return connection_ != nullptr; }

void CommandTapMonitor::install() {
    // Set before the steps that can fail. Each early return below drops the local connection, so
    // isInstalled() is then true while isWatching() is false.
    installed_ = true;
    auto connection = std::make_unique<XcbEventPump>([this](const xcb_generic_event_t& e) { handle(e); });
    if (!connection->isValid()) return;
    xcb_connection_t* c = connection->get();
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (!xinput || !xinput->present) return;
    // XInput 2 wants the client to announce its version before other requests. The reply holds the
    // version both sides support, so anything below 2.2 ends the attempt.
    XcbPointer<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2)) {
        return;
    }
    // The mask has to follow its header directly in memory; the 1 in the header is the mask's
    // length in units of four bytes.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    XcbPointer<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_input_xi_select_events_checked(c, connection->root(), 1, &selection.head)));
    if (error) return;
    // The server assigns extension opcodes at run time, so handle() needs this one to recognise
    // XInput events.
    xinputOpcode_ = xinput->major_opcode;
    keyboard_ = std::make_unique<X11Keyboard>(c);
    heldModifiers_.reset();
    connection_ = std::move(connection);
    // Comes last, when the keyboard, the opcode and the cleared modifiers that handle() relies on
    // are in place.
    connection_->sync();
}

void CommandTapMonitor::waitForTrust() { trustTimer_.start(); }

void CommandTapMonitor::stop() {
    removeMonitors();
    trustTimer_.stop();
    feed_.resetDetector();
}

void CommandTapMonitor::removeMonitors() {
    installed_ = false;
    // The keyboard was built on the connection's raw pointer, so it has to go before the
    // connection.
    keyboard_.reset();
    connection_.reset();
    heldModifiers_.reset();
}

double CommandTapMonitor::seconds(xcb_timestamp_t time) {
    // Server time is in milliseconds and wraps after 49.7 days; count on across the wrap.
    if (lastServerTime_) milliseconds_ += static_cast<std::int32_t>(time - *lastServerTime_);
    lastServerTime_ = time;
    return static_cast<double>(milliseconds_) / 1000.0;
}

void CommandTapMonitor::handle(const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client and is not part of the type.
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        if (keyboard_) keyboard_->refresh(event);
        return;
    }
    if (type != XCB_GE_GENERIC) return;
    const auto& raw = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
    if (raw.extension != xinputOpcode_ || !keyboard_) return;
    const double time = seconds(raw.time);
    switch (raw.event_type) {
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE: {
        const bool pressed = raw.event_type == XCB_INPUT_RAW_KEY_PRESS;
        const auto keycode = static_cast<xcb_keycode_t>(raw.detail);
        // A key that carries no modifier flag is an ordinary key. Only its press matters; its
        // release is ignored.
        if (keyboard_->eventFlags(keycode) != 0) {
            modifierKey(keycode, pressed, time);
        } else if (pressed) {
            lastKeyDownAt_ = time;
            feed_.otherEvent();
        }
        break;
    }
    case XCB_INPUT_RAW_BUTTON_PRESS:
        if (raw.detail == leftButton || raw.detail == rightButton) feed_.otherEvent();
        break;
    default: break;
    }
}

void CommandTapMonitor::modifierKey(xcb_keycode_t keycode, bool pressed, double time) {
    heldModifiers_.set(keycode, pressed);
    std::uint64_t flags = 0;
    // The flags are rebuilt from all held keys, so with both Ctrl keys down, releasing one still
    // leaves Ctrl set.
    for (std::size_t code = 0; code < heldModifiers_.size(); ++code) {
        if (heldModifiers_.test(code)) flags |= keyboard_->eventFlags(static_cast<xcb_keycode_t>(code));
    }
    // Before any ordinary key press the distance is infinite, so no recent typing is reported.
    const double sinceKeyDown = lastKeyDownAt_ ? time - *lastKeyDownAt_ : std::numeric_limits<double>::infinity();
    // The feed comes first in the condition, so it sees every change even when no action is set.
    if (feed_.modifiersChanged(TapDetector::classify(flags), time, sinceKeyDown) && action_) {
        // Run it after this event has been handled: the action may well stop the monitor.
        QMetaObject::invokeMethod(this, [this] { action_(); }, Qt::QueuedConnection);
    }
}

} // namespace ostrel

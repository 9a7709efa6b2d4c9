#include "x11/X11SystemTrayWatch.h"

#include "x11/QtXcb.h"

namespace ostrel {
namespace {

// Desktops today spread their monitors over X screen 0.
constexpr const char* traySelection = "_NET_SYSTEM_TRAY_S0";

} // namespace

X11SystemTrayWatch::X11SystemTrayWatch() : pump_([this](const xcb_generic_event_t& event) { handle(event); }) {
    if (!pump_.isValid()) return;
    // A new manager announces itself with a client message to the root window, sent for its
    // structure events.
    const std::uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(pump_.get(), pump_.root(), XCB_CW_EVENT_MASK, &rootMask);
    followManager();
    pump_.sync();
}

void X11SystemTrayWatch::followManager() {
    manager_ = selectionOwner(pump_.get(), traySelection);
    if (manager_ == XCB_WINDOW_NONE) return;
    // A manager that has gone meanwhile makes an error, which is read as an event and passed over.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(pump_.get(), manager_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(pump_.get());
}

void X11SystemTrayWatch::handle(const xcb_generic_event_t& event) {
    XcbConnection& connection = pump_.connection();
    switch (eventType(event)) {
    case XCB_CLIENT_MESSAGE: {
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        if (message.window != pump_.root() || message.format != 32 || message.type != connection.atom("MANAGER") ||
            message.data.data32[1] != connection.atom(traySelection)) {
            return;
        }
        followManager();
        onManagerChanged();
        return;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (change.window == manager_ && change.atom == connection.atom("_NET_SYSTEM_TRAY_COLORS")) onColoursChanged();
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (destroyed.window == manager_) manager_ = XCB_WINDOW_NONE;
        return;
    }
    default: return;
    }
}

} // namespace ostrel

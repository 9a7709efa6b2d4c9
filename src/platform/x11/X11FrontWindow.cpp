#include "x11/X11FrontWindow.h"

#include "x11/QtXcb.h"
#include "x11/XcbPointer.h"


#include <cstdlib>

namespace ostrel {

X11FrontWindow::X11FrontWindow() {
    if (xcb_connection_t* qt = qtXcbConnection()) own_ = XcbClientIds::of(qt);
    settle_.setInterval(settleLook);
    QObject::connect(&settle_, &QTimer::timeout, [this] {
        // Gone once the window manager names another window: it may name none for a moment first.
        const auto now = active();
        if ((!now || now == leaving_) && --looksLeft_ > 0) return;
        settle_.stop();
        if (now != pending_) activate(pending_);
    });
    if (!connection_.isUsable()) return;
    xcb_connection_t* c = connection_.get();
    clock_ = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, clock_, connection_.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

void X11FrontWindow::activateAfter(std::optional<Window> leaving, Window window) {
    leaving_ = leaving;
    pending_ = window;
    looksLeft_ = static_cast<int>(settleLimit / settleLook);
    settle_.start();
}

xcb_timestamp_t X11FrontWindow::serverTime() {
    xcb_connection_t* c = connection_.get();
    // Appending nothing changes nothing but is reported, with the time of the change.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, clock_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    // The only events this connection asks for are the clock window's.
    while (XcbConnection::Event event{xcb_wait_for_event(c), std::free}) {
        if (eventType(*event) != XCB_PROPERTY_NOTIFY) continue;
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(*event);
        if (notify.window == clock_) return notify.time;
    }
    return XCB_CURRENT_TIME;
}

std::optional<FrontWindow::Window> X11FrontWindow::active() {
    if (!connection_.isUsable()) return std::nullopt;
    const auto window = connection_.cardinalProperty(connection_.root(), connection_.atom("_NET_ACTIVE_WINDOW"));
    if (!window || *window == XCB_WINDOW_NONE) return std::nullopt;
    return *window;
}

bool X11FrontWindow::isOwn(Window window) const { return own_.contains(window); }

void X11FrontWindow::activate(Window window) {
    if (!connection_.isUsable()) return;
    xcb_connection_t* c = connection_.get();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = connection_.atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // source indication: a pager, acting for the user
    message.data.data32[1] = serverTime();
    xcb_send_event(c, 0, connection_.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Once the server has answered, the request is with the window manager before anything this
    // program sends next (the paste keystroke, say).
    XcbPointer<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace ostrel

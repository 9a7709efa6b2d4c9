#include "x11/X11FrontWindow.h"

#include "x11/XcbPointer.h"

#include <QGuiApplication>

namespace ostrel {

X11FrontWindow::X11FrontWindow() {
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        own_ = XcbClientIds::of(x11->connection());
    }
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
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, connection_.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Once the server has answered, the window manager has the request before anything Qt's
    // connection sends next (hiding the panel, say).
    XcbPointer<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace ostrel

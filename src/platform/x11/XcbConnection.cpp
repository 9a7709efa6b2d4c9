#include "x11/XcbConnection.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>

namespace ostrel {

void FreeDeleter::operator()(void* pointer) const { std::free(pointer); }

XcbConnection::XcbConnection(EventHandler onEvent) : onEvent_(std::move(onEvent)) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    root_ = screens.data->root;
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { dispatchPending(); });
}

XcbConnection::~XcbConnection() {
    notifier_.reset();
    if (connection_) xcb_disconnect(connection_);
}

void XcbConnection::dispatchPending() {
    if (!connection_) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        XcbPointer<xcb_generic_event_t> owned(event);
        if (onEvent_) onEvent_(*event);
    }
}

void XcbConnection::sync() {
    if (!connection_) return;
    XcbPointer<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    // A reply read on the way may have left events in the queue, where the notifier cannot see them.
    QTimer::singleShot(0, this, [this] { dispatchPending(); });
}

} // namespace ostrel

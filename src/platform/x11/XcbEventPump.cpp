#include "x11/XcbEventPump.h"

#include "x11/XcbPointer.h"

#include <QSocketNotifier>
#include <QTimer>

namespace ostrel {

XcbEventPump::XcbEventPump(EventHandler onEvent) : onEvent_(std::move(onEvent)) {
    if (!connection_.isUsable()) return;
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_.get()), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { dispatchPending(); });
}

XcbEventPump::~XcbEventPump() = default;

void XcbEventPump::dispatchPending() {
    if (!isValid()) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
        XcbPointer<xcb_generic_event_t> owned(event);
        if (onEvent_) onEvent_(*event);
    }
}

void XcbEventPump::sync() {
    if (!isValid()) return;
    xcb_connection_t* c = connection_.get();
    XcbPointer<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // A reply read on the way may have left events in the queue, where the notifier cannot see them.
    QTimer::singleShot(0, this, [this] { dispatchPending(); });
}

} // namespace ostrel

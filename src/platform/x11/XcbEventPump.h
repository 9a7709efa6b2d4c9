#pragma once

#include "x11/XcbConnection.h"

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ostrel {

// A private connection to the X server whose events are read on the main thread through a socket
// notifier and handed to one callback, as they arrive.
class XcbEventPump : public QObject {
public:
    using EventHandler = std::function<void(const xcb_generic_event_t&)>;

    // Connects to $DISPLAY. Check `isValid()`: without a server the object does nothing.
    explicit XcbEventPump(EventHandler onEvent);
    ~XcbEventPump() override;
    XcbEventPump(const XcbEventPump&) = delete;
    XcbEventPump& operator=(const XcbEventPump&) = delete;

    bool isValid() const { return connection_.isUsable(); }
    XcbConnection& connection() { return connection_; }
    xcb_connection_t* get() const { return connection_.get(); }
    xcb_window_t root() const { return connection_.root(); }

    // Hands every event that has arrived, or that a reply left in the queue, to the callback.
    void dispatchPending();
    // Sends what is buffered and waits until the server has handled it.
    void sync();

private:
    XcbConnection connection_;
    EventHandler onEvent_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace ostrel

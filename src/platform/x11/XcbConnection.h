#pragma once

#include <QObject>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ostrel {

// A private connection to the X server, apart from Qt's own, whose events are read on the main thread
// through a socket notifier and handed to one callback.
class XcbConnection : public QObject {
public:
    using EventHandler = std::function<void(const xcb_generic_event_t&)>;

    // Connects to $DISPLAY. Check `isValid()`: without a server the object does nothing.
    explicit XcbConnection(EventHandler onEvent = {});
    ~XcbConnection() override;
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    bool isValid() const { return connection_ != nullptr; }
    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // Hands every event that has arrived, or that a reply left in the queue, to the callback.
    void dispatchPending();
    // Sends what is buffered and waits until the server has handled it.
    void sync();

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    EventHandler onEvent_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Frees what xcb allocated for a reply or an error.
struct FreeDeleter {
    void operator()(void* pointer) const;
};
template <typename T>
using XcbPointer = std::unique_ptr<T, FreeDeleter>;

} // namespace ostrel

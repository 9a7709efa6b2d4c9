#pragma once

#include "clipboard/Pasteboard.h"
#include "clip/CaptureRules.h"
#include "x11/XcbClientIds.h"
#include "x11/XcbConnection.h"

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace ostrel {

class X11SelectionServer;

// Everything from "the CLIPBOARD changed owner" to a finished snapshot, on a thread and an X
// connection of its own, so that no owner, however slow or hostile, ever holds up the main thread.
//
// The thread sleeps until XFixes reports a change of the CLIPBOARD's owner: nothing wakes it while
// nothing is copied. A new owner that is another application is reported through `changed`; one of
// this program (its GUI connection, given as `ownClient`, or this worker) is not. When asked to
// capture a change that is still current, it reads the content with time limits (each answer within
// `answer`, the whole content within `content`; once either is missed the rest is given up, and what
// was read is kept only when it holds complete text or a complete image), extracts plain text, and
// reports the snapshot through `captured`. A read during which the owner changes is thrown away, so a
// snapshot never mixes two contents; the newest content is read instead once asked for.
//
// The last snapshot that kept anything stays with the worker while its content is on the clipboard.
// When that content's owner goes away (its window is destroyed or its client closes), the worker
// takes the CLIPBOARD as of that moment and serves the snapshot, as a clipboard that outlives the
// application would, unless another program holds CLIPBOARD_MANAGER and so keeps clipboards itself.
//
// Callbacks run on the worker thread.
class X11ClipboardWorker {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::chrono::milliseconds answer{1000};
        std::chrono::milliseconds content{2000};
    };
    struct Callbacks {
        std::function<void(ClipboardChange)> changed;
        std::function<void(ClipboardChange, ClipSnapshot, std::optional<SourceApp>)> captured;
    };
    struct Atoms {
        xcb_atom_t clipboard = XCB_ATOM_NONE;
        xcb_atom_t clipboardManager = XCB_ATOM_NONE;
        xcb_atom_t targets = XCB_ATOM_NONE;
        xcb_atom_t timestamp = XCB_ATOM_NONE;
        xcb_atom_t incr = XCB_ATOM_NONE;
        xcb_atom_t utf8String = XCB_ATOM_NONE;
    };

    // Connects to $DISPLAY and starts the thread; without a display or XFixes it does nothing.
    X11ClipboardWorker(XcbClientIds ownClient, PlainTextExtractor extract, Limits limits, Callbacks callbacks);
    ~X11ClipboardWorker();
    X11ClipboardWorker(const X11ClipboardWorker&) = delete;
    X11ClipboardWorker& operator=(const X11ClipboardWorker&) = delete;

    bool isRunning() const { return thread_.joinable(); }

    // Asks for the capture of a change (any thread). A later request replaces one not yet taken up.
    void capture(ClipboardChange change, CaptureRules rules, std::optional<SourceApp> source);

    // For the reader and the server, on the worker thread.
    XcbConnection& connection() { return connection_; }
    xcb_window_t window() const { return window_; }
    const Atoms& atoms() const { return atoms_; }
    ClipboardChange currentChange() const { return current_.change; }

    // Waits until an event passes the test or the deadline passes, handling every other event
    // meanwhile as the idle worker would (owner changes, requests for what it serves). Absent after
    // the deadline, when the connection broke or the worker is stopping.
    std::optional<XcbConnection::Event> waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted,
                                                Clock::time_point deadline);

private:
    struct Request {
        ClipboardChange change = 0;
        CaptureRules rules;
        std::optional<SourceApp> source;
    };
    struct Content {
        ClipboardChange change = 0;
        xcb_window_t owner = XCB_WINDOW_NONE;
        xcb_timestamp_t since = XCB_CURRENT_TIME;
        bool foreign = false; // owned by another application
    };
    struct Kept {
        ClipboardChange change = 0;
        ClipSnapshot snapshot;
    };

    void run();
    void dispatch(const xcb_generic_event_t& event);
    void ownerChanged(const xcb_generic_event_t& event);
    void serveKeptCopy(xcb_timestamp_t time);
    void read(Request request);
    std::optional<Request> takeRequest();
    // Sleeps until the X connection or the wake-up descriptor has something, or the deadline.
    void sleep(std::optional<Clock::time_point> deadline);
    bool isOwn(xcb_window_t window) const;

    XcbConnection connection_;
    XcbClientIds ownClient_;
    XcbClientIds workerClient_;
    PlainTextExtractor extract_;
    Limits limits_;
    Callbacks callbacks_;
    Atoms atoms_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    std::uint8_t xfixesEvent_ = 0;
    int wakeFd_ = -1;

    // Worker thread only.
    ClipboardChange changes_ = 0;
    Content current_;
    std::optional<Kept> kept_;
    std::unique_ptr<X11SelectionServer> server_;

    std::mutex mutex_;
    std::optional<Request> request_; // guarded by mutex_
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace ostrel

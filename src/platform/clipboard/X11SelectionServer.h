#pragma once

#include "clipboard/X11ClipboardWorker.h"
#include "clipboard/X11TypeTable.h"

#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

// Serves a recorded copy as the owner of the CLIPBOARD, on the capture worker's connection and
// window: answers TARGETS, TIMESTAMP and each target of the copy, its plain text also under the
// usual text targets (UTF8_STRING, TEXT, STRING where Latin-1 holds it, text/plain;charset=utf-8).
// Answers larger than one request are sent in increments (INCR) as the requestor takes them; a
// requestor that stops taking them is dropped after a few seconds. The copy carries the restore
// marker, like everything this program writes. Worker thread only.
class X11SelectionServer {
public:
    using Clock = X11ClipboardWorker::Clock;
    static constexpr std::chrono::seconds stalledTransfer{5};

    explicit X11SelectionServer(X11ClipboardWorker& worker);

    // Takes the CLIPBOARD as of the server time `time` and serves the snapshot; false when another
    // client took the clipboard after that time (then nothing is served).
    bool serve(const ClipSnapshot& snapshot, xcb_timestamp_t time);
    // Stops answering for the clipboard (another client owns it); transfers under way finish.
    void stopOwning();
    bool isOwning() const { return owning_; }

    // Handles a selection request or clear, or a property change of a transfer; ignores others.
    void handle(const xcb_generic_event_t& event);

    // When the oldest transfer under way gives up on its requestor; absent when there is none.
    std::optional<Clock::time_point> nextDeadline() const;
    void dropStalledTransfers(Clock::time_point now);

private:
    struct Target {
        xcb_atom_t atom = XCB_ATOM_NONE;
        xcb_atom_t type = XCB_ATOM_NONE;
        std::shared_ptr<const Bytes> data;
    };
    struct Transfer {
        xcb_window_t requestor = XCB_WINDOW_NONE;
        xcb_atom_t property = XCB_ATOM_NONE;
        xcb_atom_t type = XCB_ATOM_NONE;
        std::shared_ptr<const Bytes> data;
        std::size_t offset = 0;
        Clock::time_point deadline;
    };

    void answer(const xcb_selection_request_event_t& request);
    bool send(xcb_window_t requestor, xcb_atom_t property, const Target& target);
    void continueTransfer(const xcb_property_notify_event_t& notify);
    std::size_t chunkBytes() const;

    X11ClipboardWorker& worker_;
    std::vector<Target> targets_;
    std::vector<Transfer> transfers_;
    xcb_timestamp_t ownedSince_ = XCB_CURRENT_TIME;
    bool owning_ = false;
};

} // namespace ostrel

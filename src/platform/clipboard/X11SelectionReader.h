#pragma once

#include "clipboard/SelectionSource.h"
#include "clipboard/X11ClipboardWorker.h"

#include <xcb/xcb.h>

namespace ostrel {

// One content of the CLIPBOARD selection (never PRIMARY) that another application owns, read on the
// capture worker's connection. Every request names the content by the time its owner took the
// selection, and its answer comes in a property of its own, so a late answer to an earlier request
// is never taken for this one. Every wait for the owner is bounded: each answer within the limits'
// `answer`, everything read of this content within their `content`; once the owner misses either,
// the rest of the content is given up. Nothing beyond the caller's byte limit is kept in memory (an
// oversized incremental transfer is drained and dropped, so that its owner finishes cleanly). When
// the clipboard changes owner during a read, the content is superseded: the read stops and every
// later request answers nothing. Worker thread only.
class X11SelectionReader final : public SelectionSource {
public:
    X11SelectionReader(X11ClipboardWorker& worker, xcb_timestamp_t contentTime, X11ClipboardWorker::Limits limits);

    std::vector<std::string> targets() override;
    std::optional<Bytes> read(const std::string& target, std::int64_t maxBytes) override;

    // Newer content took the clipboard while this one was read.
    bool superseded() const { return superseded_; }
    // The owner missed an answer or the time for the whole content ran out.
    bool gaveUp() const { return gaveUp_; }

private:
    enum class Outcome { done, refused, givenUp };

    Outcome convert(xcb_atom_t target, Bytes& out, std::int64_t maxBytes, bool allowIncr);
    Outcome receiveIncrementally(xcb_atom_t property, Bytes& out, std::int64_t maxBytes);
    // The deadline of the next wait: one answer's time, cut by what is left of the content's.
    X11ClipboardWorker::Clock::time_point nextDeadline() const;
    // Notes why a wait for the owner failed (newer content took the clipboard, or the owner ran out of
    // time) and gives up the rest of the content.
    Outcome missed();
    xcb_atom_t nextProperty();

    X11ClipboardWorker& worker_;
    xcb_timestamp_t time_;
    X11ClipboardWorker::Limits limits_;
    ClipboardChange change_;
    X11ClipboardWorker::Clock::time_point end_;
    unsigned requests_ = 0;
    bool superseded_ = false;
    bool gaveUp_ = false;
};

} // namespace ostrel

/*
 * Publishes a snapshot as the clipboard's content and hands its bytes to whichever client asks.
 * serve() turns the snapshot into a list of targets and claims the selection; from then on
 * handle() drives everything. A selection request goes through answer() to send(), which writes
 * small data at once and otherwise records a transfer that continueTransfer() advances one chunk
 * per property deletion. The worker's loop is expected to use nextDeadline() as its wake-up time
 * and then call dropStalledTransfers(). Targets and transfers share the bytes by reference count,
 * so a transfer outlives the target list it came from.
 */
#include "clipboard/X11SelectionServer.h"

#include "LogCategories.h"
#include "clip/PasteboardType.h"
#include "x11/XcbPointer.h"

#include <algorithm>

namespace ostrel {

namespace {

// Upper bound of one property write even when the X server would take more. Content up to the
// chunk size goes out whole, longer content in increments.
constexpr std::size_t maxChunkBytes = 256 * 1024;

// Latin-1 bytes of UTF-8 text, or absent when it holds a character beyond U+00FF or is ill-formed.
std::optional<Bytes> latin1(const Bytes& utf8) {
    Bytes out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const std::uint8_t c = utf8[i];
        if (c < 0x80) {
            out.push_back(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() && (utf8[i + 1] & 0xC0) == 0x80) {
            // Only the lead bytes C2 and C3 encode U+0080 to U+00FF. For é, C3 A9: (C3 & 03) << 6
            // gives C0, A9 & 3F gives 29, together E9.
            out.push_back(static_cast<std::uint8_t>(((c & 0x03) << 6) | (utf8[i + 1] & 0x3F)));
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

X11SelectionServer::X11SelectionServer(X11ClipboardWorker& worker) : worker_(worker) {}

bool X11SelectionServer::serve(const ClipSnapshot& snapshot, xcb_timestamp_t time) {
    auto& c = worker_.connection();
    std::vector<ClipPasteboardItem> items = snapshot.items;
    // Must come before front(). An empty snapshot returns here with the targets and the ownership
    // as they were.
    if (items.empty()) return false;
    items.front().push_back({std::string(PasteboardType::ostrelRestored), toBytes("1")});

    targets_.clear();
    for (auto& format : X11TypeTable::formatsForWriting(items)) {
        // One shared copy serves all names of a format and every transfer of it, so replacing or
        // clearing targets_ never frees bytes that are still being sent.
        auto data = std::make_shared<const Bytes>(std::move(format.data));
        if (format.name == "text/plain") {
            const xcb_atom_t utf8 = worker_.atoms().utf8String;
            // A request for any of these aliases is answered with the type UTF8_STRING, whatever
            // name was asked for.
            for (const char* alias : {"UTF8_STRING", "text/plain;charset=utf-8", "TEXT"}) {
                targets_.push_back({c.atom(alias), utf8, data});
            }
            // STRING is offered only if the whole text converts; a single character outside
            // Latin-1, such as €, leaves it out rather than sending a damaged text.
            if (auto text = latin1(*data)) {
                targets_.push_back({XCB_ATOM_STRING, XCB_ATOM_STRING, std::make_shared<const Bytes>(std::move(*text))});
            }
        }
        const xcb_atom_t atom = c.atom(format.name);
        // The last use of data, after the aliases have taken their references, so it can be moved.
        targets_.push_back({atom, atom, std::move(data)});
    }

    xcb_connection_t* x = c.get();
    xcb_set_selection_owner(x, worker_.window(), worker_.atoms().clipboard, time);
    // Claiming a selection has no reply, and the X server silently ignores a claim whose time is
    // older than the last ownership change. Asking who owns it now is the only way to learn the
    // result; a failed query counts as not owning.
    XcbPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, worker_.atoms().clipboard), nullptr));
    owning_ = owner && owner->owner == worker_.window();
    ownedSince_ = time;
    if (!owning_) targets_.clear();
    return owning_;
}

// Leaves transfers_ alone: each entry holds its own reference to the bytes and needs neither
// targets_ nor the ownership to go on.
void X11SelectionServer::stopOwning() {
    owning_ = false;
    targets_.clear();
}

void X11SelectionServer::handle(const xcb_generic_event_t& event) {
    switch (eventType(event)) {
    case XCB_SELECTION_REQUEST:
        answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        break;
    case XCB_SELECTION_CLEAR: {
        const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
        // The owner field of this event names the window that lost the selection, hence the
        // comparison with our own window.
        if (clear.selection == worker_.atoms().clipboard && clear.owner == worker_.window()) stopOwning();
        break;
    }
    case XCB_PROPERTY_NOTIFY:
        continueTransfer(reinterpret_cast<const xcb_property_notify_event_t&>(event));
        break;
    default:
        break;
    }
}

void X11SelectionServer::answer(const xcb_selection_request_event_t& request) {
    auto& c = worker_.connection();
    const auto& atoms = worker_.atoms();
    // Old clients name no property: the target names it then.
    const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    // Stays false for a foreign selection, an unknown target or a lost ownership. The requestor is
    // then still notified, with no property, which is how a refusal is told; without it the
    // requestor would wait until its own timeout.
    bool served = false;
    if (owning_ && request.selection == atoms.clipboard && request.owner == worker_.window()) {
        if (request.target == atoms.targets) {
            std::vector<xcb_atom_t> list{atoms.targets, atoms.timestamp};
            for (const auto& target : targets_) list.push_back(target.atom);
            xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(list.size()), list.data());
            served = true;
        } else if (request.target == atoms.timestamp) {
            xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1,
                                &ownedSince_);
            served = true;
        } else {
            const auto target = std::find_if(targets_.begin(), targets_.end(),
                                             [&](const Target& t) { return t.atom == request.target; });
            if (target != targets_.end()) served = send(request.requestor, property, *target);
        }
    }
    // Sent after the property has been written: requests of one connection are carried out in
    // order, so the data is there when the requestor learns of it. Time, selection and target are
    // echoed so that it can match the answer to its request.
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = served ? property : xcb_atom_t{XCB_ATOM_NONE};
    xcb_send_event(c.get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(c.get());
}

std::size_t X11SelectionServer::chunkBytes() const {
    // The largest request the server takes, less room for the request's own fields.
    const std::size_t maxRequest = static_cast<std::size_t>(xcb_get_maximum_request_length(worker_.connection().get())) * 4;
    // The X server states its limit in units of four bytes. With 65535 units that is 262140 bytes,
    // less 1024 gives 261116, just under maxChunkBytes. The other branch keeps the unsigned
    // subtraction from wrapping at very small limits.
    return std::min(maxChunkBytes, maxRequest > 1024 ? maxRequest - 1024 : maxRequest / 2);
}

bool X11SelectionServer::send(xcb_window_t requestor, xcb_atom_t property, const Target& target) {
    xcb_connection_t* c = worker_.connection().get();
    const Bytes& data = *target.data;
    if (data.size() <= chunkBytes()) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, target.type, 8,
                            static_cast<std::uint32_t>(data.size()), data.data());
        return true;
    }
    // In increments: announce the size; each deletion of the property by the requestor asks for the
    // next chunk, and an empty chunk ends the transfer.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Without this selection the X server would not report the requestor's deletions, and the
    // transfer would never get past its announcement.
    xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &mask);
    // The announcement has room for 32 bits only, so a larger size is capped there; the transfer
    // itself still runs to the real end.
    const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(data.size(), UINT32_MAX));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, worker_.atoms().incr, 32, 1, &size);
    // A repeated request on the same window and property starts over. Were the old entry kept,
    // continueTransfer() would find it first and send from its offset.
    std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    transfers_.push_back(Transfer{requestor, property, target.type, target.data, 0, Clock::now() + stalledTransfer});
    return true;
}

// Sends the next chunk once the requestor has deleted the previous one. With chunks of 261116
// bytes, 600000 bytes go out as 261116, 261116, 77768 and finally 0.
void X11SelectionServer::continueTransfer(const xcb_property_notify_event_t& notify) {
    // Our own writes raise events on the same property too, with the state NewValue; reacting to
    // those would overwrite a chunk before it was read.
    if (notify.state != XCB_PROPERTY_DELETE) return;
    const auto transfer = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
        return t.requestor == notify.window && t.property == notify.atom;
    });
    if (transfer == transfers_.end()) return;
    xcb_connection_t* c = worker_.connection().get();
    const Bytes& data = *transfer->data;
    const std::size_t length = std::min(chunkBytes(), data.size() - transfer->offset);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, transfer->requestor, transfer->property, transfer->type, 8,
                        static_cast<std::uint32_t>(length), data.data() + transfer->offset);
    xcb_flush(c);
    if (length == 0) {
        // The empty chunk ends it; nothing more is owed to the requestor.
        transfers_.erase(transfer);
        return;
    }
    transfer->offset += length;
    // Each chunk restarts the clock, so the limit applies to a pause of the requestor and not to
    // the length of the whole transfer.
    transfer->deadline = Clock::now() + stalledTransfer;
}

std::optional<X11SelectionServer::Clock::time_point> X11SelectionServer::nextDeadline() const {
    std::optional<Clock::time_point> next;
    for (const auto& transfer : transfers_) {
        if (!next || transfer.deadline < *next) next = transfer.deadline;
    }
    return next;
}

void X11SelectionServer::dropStalledTransfers(Clock::time_point now) {
    const auto before = transfers_.size();
    // The comparison includes equality, so a wake-up exactly at nextDeadline() removes that
    // transfer instead of finding the same deadline again. Later deletions by the dropped
    // requestor match no entry and are ignored.
    std::erase_if(transfers_, [&](const Transfer& t) { return t.deadline <= now; });
    if (transfers_.size() != before) qCDebug(logCapture) << "dropped" << before - transfers_.size() << "stalled transfers";
}

} // namespace ostrel

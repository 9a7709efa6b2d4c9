/*
 * Fetches the content of one clipboard change by asking its owner to convert the selection into
 * properties on the worker's window. Both targets and read go through convert, which takes a small
 * value whole and passes a chunked one to receiveIncrementally. Waiting happens in the worker's
 * waitFor, so owner changes are noticed meanwhile. Once an answer is missed, superseded_ or
 * gaveUp_ stays set and later calls fail at once.
 */
#include "clipboard/X11SelectionReader.h"

#include "x11/XcbPointer.h"

#include <algorithm>
#include <limits>
#include <string>

namespace ostrel {

namespace {

// More targets than any real owner offers.
constexpr std::int64_t maxTargetsBytes = 64 * 1024;
// Properties the answers come in, used in turn.
constexpr unsigned answerProperties = 16;

} // namespace

X11SelectionReader::X11SelectionReader(X11ClipboardWorker& worker, xcb_timestamp_t contentTime,
                                       X11ClipboardWorker::Limits limits)
    : worker_(worker),
      time_(contentTime),
      limits_(limits),
      change_(worker.currentChange()),
      end_(X11ClipboardWorker::Clock::now() + limits.content) {}

std::vector<std::string> X11SelectionReader::targets() {
    Bytes value;
    // The limit of 65536 bytes is room for 16384 atoms.
    if (convert(worker_.atoms().targets, value, maxTargetsBytes, /*allowIncr=*/false) != Outcome::done) return {};
    // An atom takes 4 bytes; a value of 22 bytes gives 5 atoms, and the last 2 bytes are ignored.
    std::vector<xcb_atom_t> atoms(value.size() / 4);
    std::copy_n(value.begin(), atoms.size() * 4, reinterpret_cast<std::uint8_t*>(atoms.data()));
    std::vector<std::string> names = worker_.connection().atomNames(atoms);
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    return names;
}

std::optional<Bytes> X11SelectionReader::read(const std::string& target, std::int64_t maxBytes) {
    if (superseded_ || gaveUp_ || maxBytes < 0) return std::nullopt;
    const xcb_atom_t atom = worker_.connection().atom(target);
    if (atom == XCB_ATOM_NONE) return std::nullopt;
    Bytes value;
    if (convert(atom, value, maxBytes, /*allowIncr=*/true) != Outcome::done) return std::nullopt;
    return value;
}

X11ClipboardWorker::Clock::time_point X11SelectionReader::nextDeadline() const {
    // With limits of 1000 ms per answer and 2000 ms in all, a request made 1500 ms after the start
    // gets only 500 ms.
    return std::min(end_, X11ClipboardWorker::Clock::now() + limits_.answer);
}

X11SelectionReader::Outcome X11SelectionReader::missed() {
    // An owner change means that the content is outdated; otherwise the owner was too slow, or the
    // wait ended because the worker is stopping or lost its connection. The worker discards the
    // first kind of read, but may keep what was read whole in the second.
    if (worker_.currentChange() != change_) {
        superseded_ = true;
    } else {
        gaveUp_ = true;
    }
    return Outcome::givenUp;
}

xcb_atom_t X11SelectionReader::nextProperty() {
    // Taking turns keeps a late answer to an abandoned request out of the next one's property. A
    // count of 17 gives property 1. The names are reused because the X server keeps atoms for as
    // long as it runs.
    return worker_.connection().atom("_OSTREL_SELECTION_" + std::to_string(requests_++ % answerProperties));
}

X11SelectionReader::Outcome X11SelectionReader::convert(xcb_atom_t target, Bytes& out, std::int64_t maxBytes,
                                                       bool allowIncr) {
    if (superseded_ || gaveUp_) return Outcome::givenUp;
    if (worker_.currentChange() != change_) return missed();
    auto& c = worker_.connection();
    const xcb_window_t window = worker_.window();
    const xcb_atom_t selection = worker_.atoms().clipboard;
    const xcb_atom_t property = nextProperty();
    // Removes what an earlier use of this property may have left, so that it cannot pass for the
    // new answer.
    xcb_delete_property(c.get(), window, property);
    xcb_convert_selection(c.get(), window, selection, target, property, time_);
    xcb_flush(c.get());
    auto event = worker_.waitFor(
        [&](const xcb_generic_event_t& e) {
            if (eventType(e) != XCB_SELECTION_NOTIFY) return false;
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
            // A property of None is the owner's refusal. It has to match as well, or each refused
            // target would cost the full time limit.
            return notify.requestor == window && notify.selection == selection && notify.target == target &&
                   (notify.property == property || notify.property == XCB_ATOM_NONE) &&
                   (notify.time == time_ || notify.time == XCB_CURRENT_TIME);
        },
        nextDeadline());
    // An owner change handled during the wait came before this answer: the answer is the new content's.
    if (!event || worker_.currentChange() != change_) return missed();
    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event->get());
    if (notify->property == XCB_ATOM_NONE) return Outcome::refused;

    // Learn the type and size first, so that nothing over the limit is fetched.
    XcbPointer<xcb_get_property_reply_t> head(xcb_get_property_reply(
        c.get(), xcb_get_property(c.get(), 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    if (!head) return Outcome::refused;
    const xcb_atom_t type = head->type;
    // The request asked for zero bytes, so bytes_after is the full size: 5000 for a value of 5000
    // bytes.
    const std::uint32_t size = head->bytes_after;
    head.reset();

    if (type == worker_.atoms().incr) {
        if (!allowIncr) {
            xcb_delete_property(c.get(), window, property);
            return Outcome::refused;
        }
        return receiveIncrementally(property, out, maxBytes);
    }
    // Type None means the property does not exist, although the owner said it had answered.
    if (type == XCB_ATOM_NONE || static_cast<std::int64_t>(size) > maxBytes) {
        xcb_delete_property(c.get(), window, property);
        return Outcome::refused;
    }
    // Deleting the property as it is read tells the owner that the transfer is finished.
    auto value = c.property(window, property, /*remove=*/true, size);
    if (!value) return Outcome::refused;
    out = std::move(value->value);
    return Outcome::done;
}

// The owner sends chunks, each after we delete the previous one, and ends with an empty chunk.
X11SelectionReader::Outcome X11SelectionReader::receiveIncrementally(xcb_atom_t property, Bytes& out,
                                                                    std::int64_t maxBytes) {
    auto& c = worker_.connection();
    const xcb_window_t window = worker_.window();
    bool tooLarge = false;
    // The announced size is a lower bound; deleting the property asks for the first chunk.
    if (auto announced = c.cardinalProperty(window, property); announced && *announced > maxBytes) tooLarge = true;
    out.clear();
    // The announced size had to be read before this. The notice of the INCR property itself came
    // before the SelectionNotify, so convert's wait has already consumed it and it is not taken
    // for a chunk.
    xcb_delete_property(c.get(), window, property);
    xcb_flush(c.get());
    for (;;) {
        auto event = worker_.waitFor(
            [&](const xcb_generic_event_t& e) {
                if (eventType(e) != XCB_PROPERTY_NOTIFY) return false;
                const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                // Our own deletions raise PropertyNotify too, with the state Deleted, and must not
                // count as chunks.
                return notify.window == window && notify.atom == property && notify.state == XCB_PROPERTY_NEW_VALUE;
            },
            nextDeadline());
        // The per-answer limit starts anew for each chunk, but the limit for the whole content
        // does not. A partial value is freed, never returned.
        if (!event || worker_.currentChange() != change_) {
            Bytes().swap(out);
            xcb_delete_property(c.get(), window, property);
            return missed();
        }
        // Reading with delete set also asks for the next chunk. The server deletes only when
        // nothing is left unread, so the length, counted in 4-byte units, is set to the largest
        // that covers about 4 GiB.
        XcbPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c.get(),
            xcb_get_property(c.get(), 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             std::numeric_limits<std::uint32_t>::max() / 4),
            nullptr));
        xcb_flush(c.get());
        if (!reply) return Outcome::refused;
        const int length = xcb_get_property_value_length(reply.get());
        // The empty chunk ends the transfer, also one whose bytes were dropped on the way.
        if (length <= 0) return tooLarge ? Outcome::refused : Outcome::done;
        if (tooLarge) continue;
        // With a limit of 100 and chunks of 60 and 60, the second would make 120: the first is
        // freed and the rest is fetched but not stored, so the owner can finish sending.
        if (static_cast<std::int64_t>(out.size()) + length > maxBytes) {
            tooLarge = true;
            Bytes().swap(out);
            continue;
        }
        const auto* begin = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
        // Copied now, because the reply's memory is freed at the end of this round.
        out.insert(out.end(), begin, begin + length);
    }
}

} // namespace ostrel

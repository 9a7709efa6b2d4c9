#include "clipboard/X11SelectionReader.h"

#include "x11/XcbConnection.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ostrel {

using Clock = std::chrono::steady_clock;

struct X11SelectionReader::State {
    explicit State(Limits l) : limits(l) {
        if (!connection.isUsable()) return;
        clipboard = connection.atom("CLIPBOARD");
        targets = connection.atom("TARGETS");
        incr = connection.atom("INCR");
        timestampProperty = connection.atom("_OSTREL_TIMESTAMP");
        window = xcb_generate_id(connection.get());
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, window, connection.root(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection.get());
    }

    ~State() {
        if (window != XCB_WINDOW_NONE) xcb_destroy_window(connection.get(), window);
        xcb_flush(connection.get());
    }

    XcbConnection connection;
    Limits limits;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t targets = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;
    xcb_atom_t timestampProperty = XCB_ATOM_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;

    bool usable() const { return window != XCB_WINDOW_NONE && connection.isUsable(); }

    // A server time, learnt from the notification of an empty change to our own window's property.
    std::optional<xcb_timestamp_t> serverTime() {
        xcb_change_property(connection.get(), XCB_PROP_MODE_APPEND, window, timestampProperty, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        auto event = connection.waitForEvent(
            [&](const xcb_generic_event_t& e) {
                if (eventType(e) != XCB_PROPERTY_NOTIFY) return false;
                const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                return notify.window == window && notify.atom == timestampProperty;
            },
            Clock::now() + limits.answer);
        if (!event) return std::nullopt;
        return reinterpret_cast<const xcb_property_notify_event_t*>(event->get())->time;
    }

    xcb_window_t owner() {
        auto cookie = xcb_get_selection_owner(connection.get(), clipboard);
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(connection.get(), cookie, nullptr);
        const xcb_window_t result = reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
        std::free(reply);
        return result;
    }
};

namespace {

enum class Outcome { done, refused, timedOut };

// More targets than any real owner offers.
constexpr std::int64_t maxTargetsBytes = 64 * 1024;

// One content: the selection owned at one server time. Every request carries that time, so a late
// answer to an earlier content is told apart and dropped.
class Session final : public SelectionSource {
public:
    Session(std::shared_ptr<X11SelectionReader::State> state, xcb_timestamp_t time)
        : state_(std::move(state)), time_(time) {}

    std::vector<std::string> targets() override {
        Bytes value;
        if (convert(state_->targets, value, maxTargetsBytes, /*allowIncr=*/false) != Outcome::done) {
            return {};
        }
        std::vector<xcb_atom_t> atoms(value.size() / 4);
        std::copy_n(value.begin(), atoms.size() * 4, reinterpret_cast<std::uint8_t*>(atoms.data()));
        std::vector<std::string> names = state_->connection.atomNames(atoms);
        names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
        return names;
    }

    std::optional<Bytes> read(const std::string& target, std::int64_t maxBytes) override {
        const xcb_atom_t atom = state_->connection.atom(target);
        if (atom == XCB_ATOM_NONE || maxBytes < 0) return std::nullopt;
        Bytes value;
        if (convert(atom, value, maxBytes, /*allowIncr=*/true) != Outcome::done) return std::nullopt;
        return value;
    }

private:
    std::shared_ptr<X11SelectionReader::State> state_;
    xcb_timestamp_t time_;
    bool ownerMissedAnAnswer_ = false;

    Outcome convert(xcb_atom_t target, Bytes& out, std::int64_t maxBytes, bool allowIncr) {
        if (ownerMissedAnAnswer_ || !state_->usable()) return Outcome::timedOut;
        auto& c = state_->connection;
        // The target's own atom names the property, so answers for different targets never share one.
        const xcb_atom_t property = target;
        xcb_delete_property(c.get(), state_->window, property);
        xcb_convert_selection(c.get(), state_->window, state_->clipboard, target, property, time_);
        const auto start = Clock::now();
        auto event = c.waitForEvent(
            [&](const xcb_generic_event_t& e) {
                if (eventType(e) != XCB_SELECTION_NOTIFY) return false;
                const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
                return notify.requestor == state_->window && notify.selection == state_->clipboard &&
                       notify.target == target && (notify.time == time_ || notify.time == XCB_CURRENT_TIME);
            },
            start + state_->limits.answer);
        if (!event) {
            ownerMissedAnAnswer_ = true;
            return Outcome::timedOut;
        }
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event->get());
        if (notify->property == XCB_ATOM_NONE) return Outcome::refused;

        // Learn the type and size first, so that nothing over the limit is fetched.
        auto cookie = xcb_get_property(c.get(), 0, state_->window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
        xcb_get_property_reply_t* head = xcb_get_property_reply(c.get(), cookie, nullptr);
        if (head == nullptr) return Outcome::refused;
        const xcb_atom_t type = head->type;
        const std::uint32_t size = head->bytes_after;
        std::free(head);

        if (type == state_->incr) {
            if (!allowIncr) {
                xcb_delete_property(c.get(), state_->window, property);
                return Outcome::refused;
            }
            return receiveIncrementally(property, out, maxBytes, start + state_->limits.transfer);
        }
        if (type == XCB_ATOM_NONE || static_cast<std::int64_t>(size) > maxBytes) {
            xcb_delete_property(c.get(), state_->window, property);
            xcb_flush(c.get());
            return Outcome::refused;
        }
        auto value = c.property(state_->window, property, /*remove=*/true, size);
        if (!value) return Outcome::refused;
        out = std::move(value->value);
        return Outcome::done;
    }

    // The owner sends chunks, each after we delete the previous one, and ends with an empty chunk.
    Outcome receiveIncrementally(xcb_atom_t property, Bytes& out, std::int64_t maxBytes, Clock::time_point end) {
        auto& c = state_->connection;
        bool tooLarge = false;
        // The announced size is a lower bound; deleting the property asks for the first chunk.
        if (auto announced = c.cardinalProperty(state_->window, property); announced && *announced > maxBytes) {
            tooLarge = true;
        }
        out.clear();
        xcb_delete_property(c.get(), state_->window, property);
        for (;;) {
            const auto deadline = std::min(end, Clock::now() + state_->limits.answer);
            auto event = c.waitForEvent(
                [&](const xcb_generic_event_t& e) {
                    if (eventType(e) != XCB_PROPERTY_NOTIFY) return false;
                    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                    return notify.window == state_->window && notify.atom == property &&
                           notify.state == XCB_PROPERTY_NEW_VALUE;
                },
                deadline);
            if (!event) {
                Bytes().swap(out);
                xcb_delete_property(c.get(), state_->window, property);
                xcb_flush(c.get());
                ownerMissedAnAnswer_ = true;
                return Outcome::timedOut;
            }
            const auto cookie = xcb_get_property(c.get(), 1, state_->window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                 std::numeric_limits<std::uint32_t>::max() / 4);
            xcb_get_property_reply_t* reply = xcb_get_property_reply(c.get(), cookie, nullptr);
            if (reply == nullptr) return Outcome::refused;
            const int length = xcb_get_property_value_length(reply);
            if (length <= 0) {
                std::free(reply);
                if (tooLarge) return Outcome::refused;
                return Outcome::done;
            }
            if (!tooLarge) {
                if (static_cast<std::int64_t>(out.size()) + length > maxBytes) {
                    tooLarge = true;
                    Bytes().swap(out);
                } else {
                    const auto* begin = static_cast<const std::uint8_t*>(xcb_get_property_value(reply));
                    out.insert(out.end(), begin, begin + length);
                }
            }
            std::free(reply);
        }
    }
};

// No owner, or no answer: a content with nothing in it.
class EmptySource final : public SelectionSource {
public:
    std::vector<std::string> targets() override { return {}; }
    std::optional<Bytes> read(const std::string&, std::int64_t) override { return std::nullopt; }
};

} // namespace

X11SelectionReader::X11SelectionReader(Limits limits) : state_(std::make_shared<State>(limits)) {}

X11SelectionReader::~X11SelectionReader() = default;

std::shared_ptr<SelectionSource> X11SelectionReader::current() {
    if (!state_->usable() || state_->owner() == XCB_WINDOW_NONE) return std::make_shared<EmptySource>();
    const auto time = state_->serverTime();
    if (!time) return std::make_shared<EmptySource>();
    return std::make_shared<Session>(state_, *time);
}

} // namespace ostrel

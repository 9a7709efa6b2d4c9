/*
 * Wraps one connection to the display and offers its root window, its atoms and the properties of
 * windows. Atoms are remembered in both directions, in atoms_ and names_, since they keep their
 * meaning while the connection lives. property() fetches a value and frees the reply, and
 * textProperty() and cardinalProperty() narrow its result by format. A failed request comes back
 * as None, an empty name or an absent value.
 */
#include "x11/XcbConnection.h"

#include <algorithm>
#include <cstdlib>

namespace ostrel {

XcbConnection::XcbConnection() {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_) != 0) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The display name may choose a screen: for ":0.1" the number is 1 and the iterator moves on
    // once. rem counts the screens left, so a number that is too high ends the loop and root_ is
    // not set.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem > 0) root_ = it.data->root;
}

// Also needed after a failed connect, which still yields an object to free.
XcbConnection::~XcbConnection() { xcb_disconnect(connection_); }

bool XcbConnection::isUsable() const {
    return xcb_connection_has_error(connection_) == 0 && root_ != XCB_WINDOW_NONE;
}

xcb_atom_t XcbConnection::atom(std::string_view name) {
    const std::string key(name);
    if (const auto found = atoms_.find(key); found != atoms_.end()) return found->second;
    // The 0 lets the server create an atom that does not exist yet, so None can only come from a
    // failed request. It is not remembered, and the next call asks again.
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(key.size()), key.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    if (result != XCB_ATOM_NONE) {
        atoms_.emplace(key, result);
        names_.emplace(result, key);
    }
    return result;
}

// Sends the requests for all unknown atoms before reading the first reply, so a batch does not
// wait for each name in turn. The result matches the input in length and order: for {70, None, 70}
// with 70 unknown, one request goes out and the result is the name, an empty string and the name
// again.
std::vector<std::string> XcbConnection::atomNames(const std::vector<xcb_atom_t>& atoms) {
    std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> pending;
    for (const xcb_atom_t a : atoms) {
        if (a == XCB_ATOM_NONE || names_.contains(a)) continue;
        if (std::any_of(pending.begin(), pending.end(), [&](const auto& p) { return p.first == a; })) continue;
        pending.emplace_back(a, xcb_get_atom_name(connection_, a));
    }
    for (const auto& [a, cookie] : pending) {
        xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(connection_, cookie, nullptr);
        if (reply) {
            names_.emplace(a, std::string(xcb_get_atom_name_name(reply),
                                          static_cast<std::size_t>(xcb_get_atom_name_name_length(reply))));
        }
        std::free(reply);
    }
    std::vector<std::string> result;
    result.reserve(atoms.size());
    for (const xcb_atom_t a : atoms) {
        const auto found = names_.find(a);
        result.push_back(found == names_.end() ? std::string() : found->second);
    }
    return result;
}

std::optional<XcbConnection::Property> XcbConnection::property(xcb_window_t window, xcb_atom_t name, bool remove,
                                                               std::uint32_t maxBytes) {
    // Ask for one 32-bit unit past the limit, so that a longer value shows up as bytes left over.
    const std::uint32_t units = maxBytes / 4 + 1;
    // With `remove`, the server deletes the property only if the reply reaches its end; a value
    // with bytes left over stays in place.
    const auto cookie =
        xcb_get_property(connection_, remove ? 1 : 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, units);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (reply == nullptr) return std::nullopt;
    std::optional<Property> result;
    const int length = xcb_get_property_value_length(reply);
    // Type None means that the property does not exist. The length needs its own check because
    // units are rounded: with maxBytes 10, 3 units or 12 bytes are requested, so a value of 11
    // bytes leaves nothing over and is still too long.
    if (reply->type != XCB_ATOM_NONE && reply->bytes_after == 0 && length >= 0 &&
        static_cast<std::uint32_t>(length) <= maxBytes) {
        const auto* begin = static_cast<const std::uint8_t*>(xcb_get_property_value(reply));
        // Copies the bytes, which lie inside the reply that is freed below.
        result = Property{reply->type, reply->format, Bytes(begin, begin + length)};
    }
    std::free(reply);
    return result;
}

std::optional<std::string> XcbConnection::textProperty(xcb_window_t window, xcb_atom_t name) {
    auto value = property(window, name);
    // Only the format is tested, so STRING and UTF8_STRING values both pass.
    if (!value || value->format != 8) return std::nullopt;
    return toString(value->value);
}

std::optional<std::uint32_t> XcbConnection::cardinalProperty(xcb_window_t window, xcb_atom_t name) {
    auto value = property(window, name);
    // The type is not tested, so a WINDOW value such as _NET_ACTIVE_WINDOW can be read as well. Of
    // a longer list only the first unit is returned.
    if (!value || value->format != 32 || value->value.size() < 4) return std::nullopt;
    std::uint32_t result = 0;
    std::copy_n(value->value.begin(), 4, reinterpret_cast<std::uint8_t*>(&result));
    return result;
}

} // namespace ostrel

#pragma once

#include "base/Bytes.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrel {

// A private connection to the X server of $DISPLAY, with the few helpers the desktop services share:
// cached atoms and property reads. Not thread-safe: one owner uses it from one thread.
class XcbConnection {
public:
    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    // False when the display could not be reached or the connection broke.
    bool isUsable() const;

    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // The atom of a name, interned once.
    xcb_atom_t atom(std::string_view name);

    // The names of atoms, asked in one round trip for those not seen before; empty for unknown atoms.
    std::vector<std::string> atomNames(const std::vector<xcb_atom_t>& atoms);

    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;
        std::uint8_t format = 0;
        Bytes value;
    };

    // A window's property in full, or absent when the window or the property does not exist or the
    // value is longer than maxBytes. With remove, the property is deleted once read.
    std::optional<Property> property(xcb_window_t window, xcb_atom_t name, bool remove = false,
                                     std::uint32_t maxBytes = 1u << 20);

    // A text property (UTF8_STRING, STRING or any 8-bit type), or absent.
    std::optional<std::string> textProperty(xcb_window_t window, xcb_atom_t name);

    // A property holding one 32-bit value (a window, a cardinal), or absent.
    std::optional<std::uint32_t> cardinalProperty(xcb_window_t window, xcb_atom_t name);

    // An event as xcb hands it over, freed with it.
    using Event = std::unique_ptr<xcb_generic_event_t, void (*)(void*)>;

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::unordered_map<std::string, xcb_atom_t> atoms_;
    std::unordered_map<xcb_atom_t, std::string> names_;
};

// The response type of an event without the bit that marks events sent by other clients.
inline std::uint8_t eventType(const xcb_generic_event_t& event) { return event.response_type & 0x7F; }

} // namespace ostrel

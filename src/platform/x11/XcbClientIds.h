#pragma once

#include <xcb/xcb.h>

#include <cstdint>

namespace ostrel {

// The windows one X client creates: its resource ids share a base under the server's mask.
struct XcbClientIds {
    std::uint32_t base = 0;
    std::uint32_t mask = 0;

    bool contains(xcb_window_t window) const { return mask != 0 && (window & ~mask) == base; }

    static XcbClientIds of(xcb_connection_t* connection) {
        if (connection == nullptr || xcb_connection_has_error(connection) != 0) return {};
        const xcb_setup_t* setup = xcb_get_setup(connection);
        return XcbClientIds{setup->resource_id_base, setup->resource_id_mask};
    }
};

} // namespace ostrel

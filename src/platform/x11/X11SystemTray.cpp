/*
 * Asks the X server about the tray manager and about single windows over Qt's connection, which it
 * borrows and never closes. Each function makes its own requests and keeps nothing, so an answer
 * holds for the moment of the call. A missing connection, window or reply ends in an absent or
 * false answer.
 */
#include "x11/X11SystemTray.h"

#include "x11/QtXcb.h"
#include "x11/XcbPointer.h"


#include <xcb/xcb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrel::X11SystemTray {
namespace {

// The tray manager: the owner of the selection _NET_SYSTEM_TRAY_S<n> of the screen. Desktops today
// spread their monitors over X screen 0.
xcb_window_t trayManager(xcb_connection_t* connection) { return selectionOwner(connection, "_NET_SYSTEM_TRAY_S0"); }

// The first of the property's 16-bit RGB triples.
std::optional<QColor> foregroundOf(const std::uint32_t* values, std::size_t count) {
    if (values == nullptr || count < 3) return std::nullopt;
    // Each 16-bit channel comes in a 32-bit unit, and its high byte becomes the 8-bit value:
    // 0xffff gives 255, 0x8000 gives 128. The clamp comes first, so that a larger number gives 255
    // and not one outside QColor's range.
    const auto channel = [](std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, 0xffff) >> 8); };
    return QColor(channel(values[0]), channel(values[1]), channel(values[2]));
}

} // namespace

std::optional<QColor> iconColour() {
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection) return std::nullopt;
    const xcb_window_t manager = trayManager(connection);
    const xcb_atom_t colours = internAtom(connection, "_NET_SYSTEM_TRAY_COLORS", true);
    if (manager == XCB_WINDOW_NONE || colours == XCB_ATOM_NONE) return std::nullopt;
    XcbPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, manager, colours, XCB_ATOM_CARDINAL, 0, 12), nullptr));
    // An unset property has format 0. The count below relies on 32-bit units: the length is in
    // bytes, so the full 12 units come as 48 bytes and count as 12.
    if (!reply || reply->format != 32) return std::nullopt;
    return foregroundOf(static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4);
}

bool isEmbedded(WId window) {
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || window == 0) return false;
    XcbPointer<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, static_cast<xcb_window_t>(window)), nullptr));
    // The root window itself has no parent, hence the first comparison.
    return tree && tree->parent != XCB_WINDOW_NONE && tree->parent != tree->root;
}

std::optional<QRect> screenRect(WId window) {
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || window == 0) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window);
    // Both requests go out before either reply is awaited, which saves a round trip. The geometry
    // supplies only the size, because its position is relative to the parent; translating the
    // window's own corner (0, 0) to the root gives the place on the screen.
    const xcb_get_geometry_cookie_t size = xcb_get_geometry(connection, id);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_translate_coordinates_cookie_t place = xcb_translate_coordinates(connection, id, root, 0, 0);
    XcbPointer<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, size, nullptr));
    XcbPointer<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(connection, place, nullptr));
    // Checked only after both replies have been fetched, so that neither is left waiting in the
    // shared connection.
    if (!geometry || !origin) return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

} // namespace ostrel::X11SystemTray

#include "x11/X11SystemTray.h"

#include "x11/XcbPointer.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrel::X11SystemTray {
namespace {

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The tray manager: the owner of the selection _NET_SYSTEM_TRAY_S<n> of the screen. Desktops today
// spread their monitors over X screen 0.
xcb_window_t trayManager(xcb_connection_t* connection) {
    const xcb_atom_t selection = atom(connection, "_NET_SYSTEM_TRAY_S0");
    if (selection == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    XcbPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
}

// The first of the property's 16-bit RGB triples.
std::optional<QColor> foregroundOf(const std::uint32_t* values, std::size_t count) {
    if (values == nullptr || count < 3) return std::nullopt;
    const auto channel = [](std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, 0xffff) >> 8); };
    return QColor(channel(values[0]), channel(values[1]), channel(values[2]));
}

} // namespace

std::optional<QColor> iconColour() {
    xcb_connection_t* connection = qtConnection();
    if (!connection) return std::nullopt;
    const xcb_window_t manager = trayManager(connection);
    const xcb_atom_t colours = atom(connection, "_NET_SYSTEM_TRAY_COLORS");
    if (manager == XCB_WINDOW_NONE || colours == XCB_ATOM_NONE) return std::nullopt;
    XcbPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, manager, colours, XCB_ATOM_CARDINAL, 0, 12), nullptr));
    if (!reply || reply->format != 32) return std::nullopt;
    return foregroundOf(static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4);
}

bool isEmbedded(WId window) {
    xcb_connection_t* connection = qtConnection();
    if (!connection || window == 0) return false;
    XcbPointer<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, static_cast<xcb_window_t>(window)), nullptr));
    return tree && tree->parent != XCB_WINDOW_NONE && tree->parent != tree->root;
}

} // namespace ostrel::X11SystemTray

/*
 * Lists the window manager's client windows with owner and hints, and asks for a window to be
 * closed, all over one private connection. The constructor settles once whether the server can
 * name the process behind a window. Listing then asks the server about all windows together and
 * falls back to the window's own property where that gives no pid.
 */
#include "x11/X11AppWindows.h"

#include "x11/X11WindowHints.h"
#include "x11/XcbConnection.h"

#include <xcb/res.h>

#include <cstdlib>
#include <cstring>

namespace ostrel {

X11AppWindows::X11AppWindows() : connection_(std::make_unique<XcbConnection>()) {
    if (!connection_->isUsable()) return;
    xcb_connection_t* c = connection_->get();
    // This data belongs to the connection's cache and must not be freed, unlike the version reply
    // below.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_res_id);
    if (extension == nullptr || extension->present == 0) return;
    xcb_res_query_version_reply_t* version =
        xcb_res_query_version_reply(c, xcb_res_query_version(c, XCB_RES_MAJOR_VERSION, XCB_RES_MINOR_VERSION), nullptr);
    // Client id queries came with version 1.2: 1.1 fails the test, 1.2 and 2.0 pass.
    serverKnowsOwners_ = version != nullptr && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
    std::free(version);
}

X11AppWindows::~X11AppWindows() = default;

// The owners the server knows, asked for every window in one round trip; 0 where it knows none.
std::vector<std::int32_t> X11AppWindows::ownersFromServer(const std::vector<std::uint32_t>& windows) {
    // Starts at 0 for each window, so an early return or a missing reply leaves the owner unknown.
    std::vector<std::int32_t> owners(windows.size(), 0);
    if (!serverKnowsOwners_) return owners;
    xcb_connection_t* c = connection_->get();
    std::vector<xcb_res_query_client_ids_cookie_t> cookies;
    cookies.reserve(windows.size());
    // All requests go out before the first reply is awaited; waiting inside this loop would cost a
    // round trip per window.
    for (const std::uint32_t window : windows) {
        // Any resource id of a client identifies it here, so the window's own id serves.
        const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        cookies.push_back(xcb_res_query_client_ids(c, 1, &spec));
    }
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        xcb_res_query_client_ids_reply_t* reply = xcb_res_query_client_ids_reply(c, cookies[i], nullptr);
        // A window may have closed since the list was read. Its slot keeps 0, and cookies and
        // owners stay aligned by index.
        if (reply == nullptr) continue;
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem > 0; xcb_res_client_id_value_next(&it)) {
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                xcb_res_client_id_value_value_length(it.data) >= 1) {
                owners[i] = static_cast<std::int32_t>(*xcb_res_client_id_value_value(it.data));
            }
        }
        std::free(reply);
    }
    return owners;
}

std::vector<AppWindow> X11AppWindows::windows() {
    auto& c = *connection_;
    if (!c.isUsable()) return {};
    const auto list = c.property(c.root(), c.atom("_NET_CLIENT_LIST"));
    // Window ids are 32-bit items; a property of another format cannot be read as a list of them.
    if (!list || list->format != 32) return {};
    std::vector<std::uint32_t> ids(list->value.size() / 4);
    if (ids.empty()) return {};
    std::memcpy(ids.data(), list->value.data(), ids.size() * 4);

    const auto owners = ownersFromServer(ids);
    std::vector<AppWindow> result;
    result.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        AppWindow window{ids[i], owners[i], readWindowAppHints(c, ids[i])};
        if (window.pid <= 0) {
            const auto declared = c.cardinalProperty(ids[i], c.atom("_NET_WM_PID"));
            // The property is unsigned and set by the client; a value above 0x7fffffff would turn
            // negative as a pid, so it counts as unknown.
            window.pid = declared && *declared <= 0x7fffffffu ? static_cast<std::int32_t>(*declared) : 0;
        }
        result.push_back(std::move(window));
    }
    return result;
}

bool X11AppWindows::close(std::uint32_t window) {
    auto& c = *connection_;
    if (!c.isUsable() || window == XCB_WINDOW_NONE) return false;
    // data: the time of the request (none), and the source: 2, a direct action of the user (a pager).
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = c.atom("_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2;
    // Sent to the root with the substructure masks, which is where the window manager listens; the
    // message itself names the window to close.
    const auto cookie = xcb_send_event_checked(
        c.get(), 0, c.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    // Waits for the server's verdict on the send. No error means the event was accepted, not that
    // the window has closed.
    xcb_generic_error_t* error = xcb_request_check(c.get(), cookie);
    const bool sent = error == nullptr;
    std::free(error);
    // A broken connection can also yield no error, so the connection is checked again before
    // reporting success.
    return sent && c.isUsable();
}

} // namespace ostrel

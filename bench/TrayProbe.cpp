// A system tray for the footprint benchmark (bench/scripts/footprint_vs_copyq): it takes the tray
// manager's selection on the default screen, announces itself as the XEmbed protocol asks, prints
// "ready", and then "docked <nanoseconds>" on the monotonic clock each time a window asks to be docked.
// It embeds nothing: the moment of the request is what is timed.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace {

// Passing 0 for only-if-exists makes the server create an unknown atom, so the tray atoms resolve
// even when no other client has used them. The reply is allocated with malloc, hence free as the
// deleter; a failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                                         &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

int main() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "tray_probe: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // xcb_connect reports the default screen only as a number, so the iterator is stepped that
    // many times to reach its data.
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;

    const xcb_atom_t selection = atom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
    const xcb_atom_t manager = atom(connection, "MANAGER");
    const xcb_atom_t opcode = atom(connection, "_NET_SYSTEM_TRAY_OPCODE");

    const xcb_window_t window = xcb_generate_id(connection);
    // The window is never mapped; it exists to own the selection and to receive the docking
    // requests.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
    // Taking a selection returns no result, so the owner is asked for afterwards; any other window
    // there means the selection was not obtained.
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), &std::free);
    if (!owner || owner->owner != window) {
        std::fprintf(stderr, "tray_probe: another tray runs\n");
        return 1;
    }

    // The message carries the time, the selection atom and the owner window, in that order, as
    // clients waiting for a tray expect.
    xcb_client_message_event_t announce{};
    announce.response_type = XCB_CLIENT_MESSAGE;
    announce.format = 32;
    announce.window = screen->root;
    announce.type = manager;
    announce.data.data32[0] = XCB_CURRENT_TIME;
    announce.data.data32[1] = selection;
    announce.data.data32[2] = window;
    xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announce));
    // The announcement is flushed before "ready" is printed, so it is not left in the local buffer
    // when a script reads that word. stdout needs its own flush because it is buffered when piped.
    xcb_flush(connection);
    std::printf("ready\n");
    std::fflush(stdout);

    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        // The top bit is set on events sent by other clients, as docking requests are, so it is
        // masked off before comparing.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            // Opcode 0 is the request to dock; the protocol's other opcodes concern balloon
            // messages.
            if (message->type == opcode && message->data.data32[1] == 0) {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                // The seconds are widened before multiplying: 12 s and 345 ns print as
                // 12000000345.
                std::printf("docked %lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
                std::fflush(stdout);
            }
        }
        // Each event is allocated by xcb and owned here. The loop ends when waiting returns null,
        // which happens once the connection fails.
        std::free(event);
    }
    return 0;
}

// A stand-in for a user's application in the memory check's X11 tests: it shows a window with a chosen
// WM_CLASS (or none) and waits to be asked to end. It prints "ready" once its window is mapped (at once
// without one). Asked to close its window by the window manager (WM_DELETE_WINDOW) it prints "closed";
// sent SIGTERM it prints "terminated"; either way it exits with status 0.
//
//   ostrel_app_stand_in [--class INSTANCE,CLASS] [--no-window] [--log PATH]
//
// With --log it appends "started PID" to the file when it starts and "closed PID" or "terminated PID"
// when it ends, for instances a test did not start itself (a relaunched one).

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

volatile sig_atomic_t terminated = 0;

void onTerm(int) { terminated = 1; }

struct Options {
    std::string instance = "ostrel-stand-in";
    std::string windowClass = "OstrelStandIn";
    bool window = true;
    std::optional<std::string> log;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "app-stand-in: %s\n", message.c_str());
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail("missing value after " + argument);
            return argv[++i];
        };
        if (argument == "--class") {
            const std::string both = value();
            const auto comma = both.find(',');
            if (comma == std::string::npos) fail("expected INSTANCE,CLASS");
            options.instance = both.substr(0, comma);
            options.windowClass = both.substr(comma + 1);
        } else if (argument == "--no-window") {
            options.window = false;
        } else if (argument == "--log") {
            options.log = value();
        } else {
            fail("unknown argument " + argument);
        }
    }
    return options;
}

void note(const Options& options, const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
    if (options.log) std::ofstream(*options.log, std::ios::app) << what << ' ' << ::getpid() << '\n';
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Shows the window and waits until it is closed or SIGTERM comes; SIGTERM is held back except while
// waiting, so that it is never missed between a check and the wait.
const char* runWindow(const Options& options, const sigset_t& waiting) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) fail("no display");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 240, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const std::string wmClass = options.instance + '\0' + options.windowClass + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    const std::string title = "Stand-in";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    xcb_map_window(c, window);
    xcb_flush(c);

    bool ready = false;
    while (!terminated) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const std::uint8_t type = event->response_type & 0x7F;
            if (type == XCB_MAP_NOTIFY && !ready) {
                ready = true;
                note(options, "ready");
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == protocols && message->data.data32[0] == deleteWindow) {
                    std::free(event);
                    xcb_disconnect(c);
                    return "closed";
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c)) fail("lost the display");
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        if (::ppoll(&fd, 1, nullptr, &waiting) < 0 && errno != EINTR) fail("poll failed");
    }
    xcb_disconnect(c);
    return "terminated";
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t waiting;
    ::sigprocmask(SIG_BLOCK, &term, &waiting);
    sigdelset(&waiting, SIGTERM);
    struct sigaction action {};
    action.sa_handler = onTerm;
    ::sigaction(SIGTERM, &action, nullptr);
    if (options.log) std::ofstream(*options.log, std::ios::app) << "started " << ::getpid() << '\n';

    const char* end = nullptr;
    if (options.window) {
        end = runWindow(options, waiting);
    } else {
        note(options, "ready");
        while (!terminated) ::sigsuspend(&waiting);
        end = "terminated";
    }
    note(options, end);
    return 0;
}

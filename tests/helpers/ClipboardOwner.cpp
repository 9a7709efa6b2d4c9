// A stand-in for a user's application in X11 tests: it owns the CLIPBOARD (or PRIMARY, or any named)
// selection with chosen targets, optionally shows a window with a chosen WM_CLASS and application ids
// and makes it the active one, and can misbehave: refuse to answer (--hang, --hang-target), answer
// each request late (--delay MS), or change its content in the middle of a reader's work
// (--generations N: every "%g" in the data of a --target stands for the generation, 1 at first; after each
// answer for a content target the owner takes the selection again with the next generation, until
// the N-th; with --every MS it changes every MS milliseconds instead, as a user copying in quick
// succession would). It prints "ready" once set up, "request <target>" for every request it gets, "done
// <target>" when an incremental transfer has ended and "generation <n>" when it changed its content.
// It exits when it loses the selection or on SIGTERM.
//
//   ostrel_clipboard_owner [--target NAME=TEXT] [--target-size NAME=BYTES] [--target-file NAME=PATH]
//                          [--class INSTANCE,CLASS] [--gtk-id ID] [--kde-desktop-file ID] [--show]
//                          [--no-own] [--primary] [--selection NAME] [--hang] [--hang-target NAME]
//                          [--chunk BYTES] [--delay MS] [--generations N] [--every MS] [--wm-pid PID]
//
// --wm-pid sets the window's _NET_WM_PID to another value than the helper's own process id.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The handler does no more than set this flag, which is a type that a signal handler may write.
// Owner::run looks at it on each round of its loop.
volatile sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

// One kind of content on offer. `atom` stays none until the Owner's constructor has a connection
// to intern the name with.
struct Target {
    std::string name;
    std::string data;
    xcb_atom_t atom = XCB_ATOM_NONE;
    // Text given on the command line, whose "%g" stand for the generation; a file's bytes are served as
    // they are.
    bool templated = false;
};

// An incremental transfer to one reader, recognised by its window and property together. `offset`
// counts the bytes already written, and `target` points into Owner::served_, so the reader gets
// one generation's data to the end even if the content changes meanwhile.
struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t type;
    const Target* target;
    std::size_t offset;
};

// A named selection goes before `primary`, and without either it is CLIPBOARD. Data of up to
// `chunk` bytes is sent in one property, anything larger incrementally. An `everyMs` of 0 means
// that answers, not time, bring on the next generation.
struct Options {
    std::vector<Target> targets;
    std::string instance = "ostrel-test-owner";
    std::string windowClass = "OstrelTestOwner";
    std::optional<std::string> gtkID;
    std::optional<std::string> kdeDesktopFile;
    bool show = false;
    bool own = true;
    bool primary = false;
    std::optional<std::string> selection;
    bool hang = false;
    int delayMs = 0;
    int generations = 1;
    int everyMs = 0;
    std::optional<std::string> hangTarget;
    std::size_t chunk = 64 * 1024;
    std::optional<std::uint32_t> wmPid;
};

// Ends with status 2 for wrong arguments and for X steps that fail; a connection lost in the main
// loop ends with 1 instead.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "clipboard-owner: %s\n", message.c_str());
    std::exit(2);
}

// Splits at the first separator only, so the value may hold more of them: "text/plain=a=b" gives
// "text/plain" and "a=b".
std::pair<std::string, std::string> splitAt(const std::string& text, char separator) {
    const auto at = text.find(separator);
    if (at == std::string::npos) fail("expected NAME" + std::string(1, separator) + "VALUE: " + text);
    return {text.substr(0, at), text.substr(at + 1)};
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves `i` on to the value, so the loop doesn't take it for an option next.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail("missing value after " + arg);
            return argv[++i];
        };
        if (arg == "--target") {
            auto [name, text] = splitAt(value(), '=');
            o.targets.push_back({name, text, XCB_ATOM_NONE, true});
        } else if (arg == "--target-size") {
            auto [name, size] = splitAt(value(), '=');
            // `templated` keeps its default of false here and for files, so makeGeneration leaves
            // these bytes alone.
            o.targets.push_back({name, std::string(std::stoull(size), 'A')});
        } else if (arg == "--target-file") {
            auto [name, path] = splitAt(value(), '=');
            std::ifstream in(path, std::ios::binary);
            if (!in) fail("cannot read " + path);
            o.targets.push_back({name, std::string(std::istreambuf_iterator<char>(in), {})});
        } else if (arg == "--class") {
            auto [instance, cls] = splitAt(value(), ',');
            o.instance = instance;
            o.windowClass = cls;
        } else if (arg == "--gtk-id") {
            o.gtkID = value();
        } else if (arg == "--kde-desktop-file") {
            o.kdeDesktopFile = value();
        } else if (arg == "--show") {
            o.show = true;
        } else if (arg == "--no-own") {
            o.own = false;
        } else if (arg == "--primary") {
            o.primary = true;
        } else if (arg == "--selection") {
            o.selection = value();
        } else if (arg == "--delay") {
            o.delayMs = std::stoi(value());
        } else if (arg == "--every") {
            o.everyMs = std::stoi(value());
        } else if (arg == "--generations") {
            o.generations = std::stoi(value());
        } else if (arg == "--hang") {
            o.hang = true;
        } else if (arg == "--hang-target") {
            o.hangTarget = value();
        } else if (arg == "--chunk") {
            o.chunk = std::stoull(value());
        } else if (arg == "--wm-pid") {
            o.wmPid = static_cast<std::uint32_t>(std::stoul(value()));
        } else {
            fail("unknown option " + arg);
        }
    }
    return o;
}

// Holds the X connection, its window and the selection, all on one thread. Requests reach answer
// through handle; small data is sent there at once, while large data becomes a Transfer that
// continueTransfer moves on each time the reader deletes the property. Taking a new generation
// adds a new set of data and leaves the older ones in place.
class Owner {
public:
    explicit Owner(Options options) : o_(std::move(options)) {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) fail("cannot connect to the display");
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        // Done before the first generation is made, as that copies the targets and answer finds
        // them by atom.
        for (auto& t : o_.targets) t.atom = atom(t.name);
        selection_ = o_.selection ? atom(*o_.selection) : o_.primary ? xcb_atom_t{XCB_ATOM_PRIMARY} : atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        timestamp_ = atom("TIMESTAMP");
        incr_ = atom("INCR");
        utf8_ = atom("UTF8_STRING");
    }

    ~Owner() { xcb_disconnect(c_); }

    // Gives 0 after a signal or the loss of the selection, 1 when the connection breaks. The
    // window comes first because it is what owns the selection and what serverTime writes to.
    // "ready" comes last, so whoever waits for it finds the selection owned and the window active,
    // where these were asked for.
    int run() {
        createWindow();
        if (o_.show) showAndActivate();
        if (o_.own) takeSelection();
        std::printf("ready\n");
        std::fflush(stdout);
        auto nextGeneration = std::chrono::steady_clock::now() + std::chrono::milliseconds(o_.everyMs);
        while (!stopRequested) {
            xcb_flush(c_);
            int timeout = 100;
            if (o_.everyMs > 0 && generation_ < o_.generations) {
                const auto now = std::chrono::steady_clock::now();
                if (now >= nextGeneration) {
                    // Steps from the planned time, not from now, so delays don't add up: with
                    // --every 20 the changes are planned for 20, 40 and 60 ms after the start,
                    // even when the first is made at 23. One that is overdue is made on the next
                    // round.
                    nextGeneration += std::chrono::milliseconds(o_.everyMs);
                    nextGenerationNow();
                }
                timeout = static_cast<int>(std::max<long long>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(nextGeneration - now).count()));
            }
            // Events read while waiting for something else, ours or xcb's, are handled without waiting.
            if (xcb_generic_event_t* queued = xcb_poll_for_queued_event(c_)) pending_.push_back(queued);
            // poll sees only the socket, so an event already read into memory wouldn't wake it.
            if (!pending_.empty()) timeout = 0;
            // The wait is cut to 100 ms at most, so a signal that comes between the check of
            // stopRequested and poll is still noticed soon.
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&fd, 1, std::min(timeout, 100));
            for (;;) {
                xcb_generic_event_t* event = nullptr;
                // Set-aside events came before anything still unread, so they go first. Handling
                // one may set aside more, and the loop runs until both sources are empty.
                if (!pending_.empty()) {
                    event = pending_.front();
                    pending_.pop_front();
                } else {
                    event = xcb_poll_for_event(c_);
                }
                if (event == nullptr) break;
                // The event is freed only after handle returns, as handle and what it calls read
                // it in place.
                const bool keepGoing = handle(event);
                std::free(event);
                if (!keepGoing) return 0;
            }
            if (xcb_connection_has_error(c_)) return 1;
        }
        return 0;
    }

private:
    Options o_;
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE, targets_ = XCB_ATOM_NONE, timestamp_ = XCB_ATOM_NONE;
    xcb_atom_t incr_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE;
    // The server time at which the selection was last taken, renewed with each generation and
    // given as the answer to TIMESTAMP.
    xcb_timestamp_t ownedSince_ = XCB_CURRENT_TIME;
    std::vector<Transfer> transfers_;
    int generation_ = 1;
    // Events that came while waiting for something else, handled next.
    std::deque<xcb_generic_event_t*> pending_;
    // The targets' data of each generation, kept alive for transfers still under way.
    std::vector<std::vector<Target>> served_;

    // Creates the atom if the server doesn't have it yet. Each call waits for a reply from the
    // server.
    xcb_atom_t atom(const std::string& name) {
        auto reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
        if (!reply) fail("cannot intern " + name);
        const xcb_atom_t result = reply->atom;
        std::free(reply);
        return result;
    }

    // The length comes from the string's size, so zero bytes inside the text, as WM_CLASS needs,
    // are kept.
    void setText(xcb_atom_t property, xcb_atom_t type, const std::string& text) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, property, type, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
    }

    void createWindow() {
        window_ = xcb_generate_id(c_);
        // serverTime depends on the property events selected here: without them it would wait for
        // ever.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen_->root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_EVENT_MASK, &mask);
        // WM_CLASS is two strings, each ended by a zero byte: instance "a" and class "B" give the
        // four bytes a, 0, B, 0.
        std::string wmClass = o_.instance;
        wmClass.push_back('\0');
        wmClass += o_.windowClass;
        wmClass.push_back('\0');
        setText(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
        setText(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, o_.windowClass);
        const std::uint32_t pid = o_.wmPid.value_or(static_cast<std::uint32_t>(::getpid()));
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        if (o_.gtkID) setText(atom("_GTK_APPLICATION_ID"), utf8_, *o_.gtkID);
        if (o_.kdeDesktopFile) setText(atom("_KDE_NET_WM_DESKTOP_FILE"), utf8_, *o_.kdeDesktopFile);
        xcb_flush(c_);
    }

    // A server time from a property change on our own window.
    xcb_timestamp_t serverTime() {
        const xcb_atom_t property = atom("_OSTREL_TEST_TIME");
        // Appending no bytes leaves the property's content as it is, yet the server still reports
        // a change, and that event carries the time.
        xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, property, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c_);
        for (;;) {
            xcb_generic_event_t* event = xcb_wait_for_event(c_);
            if (!event) fail("connection lost");
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->window == window_ && notify->atom == property) {
                    const xcb_timestamp_t time = notify->time;
                    std::free(event);
                    return time;
                }
            }
            // Other events, such as a reader's request, are kept for the main loop in the order
            // they came; dropping one would leave its sender without an answer.
            pending_.push_back(event);
        }
    }

    xcb_window_t activeWindow() {
        const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
        auto reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, screen_->root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t result = XCB_WINDOW_NONE;
        // The length is in bytes, and a window id takes four. A property that is absent or too
        // short gives no window.
        if (reply && xcb_get_property_value_length(reply) >= 4) {
            result = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        }
        std::free(reply);
        return result;
    }

    // Maps the window and asks for activation every 50 ms until the root window names it as the
    // active one. A single request could come before the window manager has taken up the new
    // window. After 10 seconds the helper gives up and fails.
    void showAndActivate() {
        xcb_map_window(c_, window_);
        xcb_flush(c_);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (activeWindow() == window_) return;
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window_;
            message.type = atom("_NET_ACTIVE_WINDOW");
            message.data.data32[0] = 2; // from a pager: honoured whatever the focus rules
            message.data.data32[1] = XCB_CURRENT_TIME;
            // Sent to the root window with the substructure masks, which is how a window manager
            // receives such requests.
            xcb_send_event(c_, 0, screen_->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&message));
            xcb_flush(c_);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        fail("the window manager did not activate the window");
    }

    // The data is made before ownership is taken, so served_ has a current set by the time a
    // request can arrive.
    void takeSelection() {
        makeGeneration();
        ownedSince_ = serverTime();
        xcb_set_selection_owner(c_, window_, selection_, ownedSince_);
        // Setting the owner has no reply, and the server ignores a request with an outdated time
        // without an error, so the result has to be asked for.
        auto reply = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr);
        const bool owned = reply && reply->owner == window_;
        std::free(reply);
        if (!owned) fail("could not own the selection");
    }

    std::string atomName(xcb_atom_t a) {
        auto reply = xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, a), nullptr);
        std::string name = reply ? std::string(xcb_get_atom_name_name(reply), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply))) : "";
        std::free(reply);
        return name;
    }

    bool handle(xcb_generic_event_t* event) {
        // The mask removes the top bit, which marks events that another client sent.
        switch (event->response_type & 0x7F) {
        case XCB_SELECTION_CLEAR:
            // Another client has the selection now, or it was given up; run ends on this. Taking
            // it again for a new generation doesn't lead here, because the owner stays the same.
            return false;
        case XCB_SELECTION_REQUEST:
            answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            return true;
        case XCB_PROPERTY_NOTIFY:
            continueTransfer(*reinterpret_cast<xcb_property_notify_event_t*>(event));
            return true;
        default:
            return true;
        }
    }

    void answer(const xcb_selection_request_event_t& request) {
        const std::string name = atomName(request.target);
        std::printf("request %s\n", name.c_str());
        std::fflush(stdout);
        // The reader gets neither data nor a refusal and is left to its own timeout. The request
        // has been printed by then, and the generation doesn't move on.
        if (o_.hang || (o_.hangTarget && *o_.hangTarget == name)) return;
        // Sleeps on the only thread, so everything else waits too: three requests at once with
        // --delay 100 take at least 300 ms.
        if (o_.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(o_.delayMs));

        // Older clients may name no property; the convention is then to use the target's atom as
        // the property.
        const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        bool served = true;
        if (request.target == targets_) {
            std::vector<xcb_atom_t> atoms{targets_, timestamp_};
            for (const auto& t : o_.targets) atoms.push_back(t.atom);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(atoms.size()), atoms.data());
        } else if (request.target == timestamp_) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1,
                                &ownedSince_);
        } else {
            const Target* target = nullptr;
            // Searches the newest generation. The loop doesn't stop at a match, so of two targets
            // with the same name the later one is served.
            for (const auto& t : served_.back()) {
                if (t.atom == request.target) target = &t;
            }
            if (target == nullptr) {
                served = false;
            } else if (target->data.size() > o_.chunk) {
                const std::uint32_t size = static_cast<std::uint32_t>(target->data.size());
                const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                // Listens on the reader's window before the property is written, so that its
                // deletion, which asks for the first piece, can't be missed. The property holds
                // just the size for now, and the transfer starts at offset 0.
                xcb_change_window_attributes(c_, request.requestor, XCB_CW_EVENT_MASK, &mask);
                xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, incr_, 32, 1, &size);
                transfers_.push_back({request.requestor, property, request.target, target, 0});
            } else {
                xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                    static_cast<std::uint32_t>(target->data.size()), target->data.data());
            }
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        // No property in the notification tells the reader that the target was refused.
        notify.property = served ? property : xcb_atom_t{XCB_ATOM_NONE};
        xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(c_);
        // Only content counts: asking for TARGETS or TIMESTAMP changes nothing. With --generations
        // 3, the first and second content answers are each followed by a change, and from then on
        // generation 3 stays. An incremental answer counts when it begins, not when it is done.
        if (served && request.target != targets_ && request.target != timestamp_ && o_.everyMs == 0 &&
            generation_ < o_.generations) {
            nextGenerationNow();
        }
    }

    void nextGenerationNow() {
        // Raised before takeSelection, which writes this number into the new data.
        ++generation_;
        takeSelection();
        std::printf("generation %d\n", generation_);
        std::fflush(stdout);
    }

    // The targets with every "%g" in the data of a --target replaced by the current generation.
    void makeGeneration() {
        // Starts from the command line's texts each time, as an earlier generation's copy no
        // longer has its "%g".
        std::vector<Target> targets = o_.targets;
        const std::string number = std::to_string(generation_);
        for (auto& t : targets) {
            if (!t.templated) continue;
            // Goes on after the inserted number: for generation 12, "%g-%g" becomes "12-%g", and
            // the search resumes at position 2.
            for (auto at = t.data.find("%g"); at != std::string::npos; at = t.data.find("%g", at + number.size())) {
                t.data.replace(at, 2, number);
            }
        }
        // The outer vector may grow and move the inner ones, but a moved vector keeps its elements
        // where they are, so the pointers in transfers_ stay valid.
        served_.push_back(std::move(targets));
    }

    // Sends the next piece once the reader has deleted the last one. With the default chunk of
    // 65536, 150000 bytes go out as 65536, 65536 and 18928, then an empty piece.
    void continueTransfer(const xcb_property_notify_event_t& notify) {
        // Our own writes to the reader's property are reported here as well; only a deletion means
        // that the reader is ready for more.
        if (notify.state != XCB_PROPERTY_DELETE) return;
        for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
            if (it->requestor != notify.window || it->property != notify.atom) continue;
            const std::string& data = it->target->data;
            const std::size_t length = std::min(o_.chunk, data.size() - it->offset);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8,
                                static_cast<std::uint32_t>(length), data.data() + it->offset);
            xcb_flush(c_);
            // The empty piece, written above, is what tells the reader that the data is complete,
            // so the transfer is forgotten only after it.
            if (length == 0) {
                std::printf("done %s\n", it->target->name.c_str());
                std::fflush(stdout);
                // This makes `it` invalid; the return below keeps the loop from using it again.
                transfers_.erase(it);
            } else {
                it->offset += length;
            }
            return;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    // Set before anything connects, so a signal during the setup is remembered and ends run when
    // it reaches its loop.
    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);
    Owner owner(parse(argc, argv));
    return owner.run();
}

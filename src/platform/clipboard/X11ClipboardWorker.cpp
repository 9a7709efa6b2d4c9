/*
 * Follows the CLIPBOARD selection on one thread, whose loop handles X events, capture requests and
 * the reading of content. Events go through dispatch, called from run when idle and from waitFor
 * while a read awaits an answer. So current_ and kept_ can change in the middle of a read, and the
 * change number, raised at each owner change, is how the read notices. Other threads reach the
 * loop through request_, stopping_ and the eventfd wakeFd_.
 */
#include "clipboard/X11ClipboardWorker.h"

#include "LogCategories.h"
#include "clipboard/SelectionContent.h"
#include "clipboard/SnapshotReading.h"
#include "clipboard/X11SelectionReader.h"
#include "clipboard/X11SelectionServer.h"
#include "clip/PasteboardType.h"
#include "x11/XcbPointer.h"

#include <xcb/xfixes.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

namespace ostrel {

namespace {

// Whether a capture cut short still holds something whole to show: text or a picture.
bool holdsCompleteTextOrImage(const ClipSnapshot& snapshot) {
    // Each representation is a whole value, since the reader hands out no partial ones. The plain
    // text may also be what readSnapshot extracted from rich text.
    if (snapshot.first(PasteboardType::plainText)) return true;
    return std::any_of(PasteboardType::images.begin(), PasteboardType::images.end(),
                       [&](std::string_view type) { return snapshot.first(type).has_value(); });
}

} // namespace

X11ClipboardWorker::X11ClipboardWorker(XcbClientIds ownClient, PlainTextExtractor extract, Limits limits,
                                       Callbacks callbacks)
    : ownClient_(ownClient),
      extract_(std::move(extract)),
      limits_(limits),
      callbacks_(std::move(callbacks)) {
    // Each early return leaves thread_ unstarted, so isRunning() is false and capture() does
    // nothing.
    if (!connection_.isUsable()) {
        qCWarning(logCapture) << "cannot reach the X display; copies are not recorded";
        return;
    }
    xcb_connection_t* c = connection_.get();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    // XFixes expects a client to negotiate the version before it sends other XFixes requests.
    XcbPointer<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (xfixes == nullptr || !xfixes->present || !version) {
        qCWarning(logCapture) << "the X server has no XFixes extension; copies are not recorded";
        return;
    }
    // The server assigns extension event numbers at run time, so dispatch compares against this
    // base.
    xfixesEvent_ = xfixes->first_event;
    workerClient_ = XcbClientIds::of(c);
    atoms_.clipboard = connection_.atom("CLIPBOARD");
    atoms_.clipboardManager = connection_.atom("CLIPBOARD_MANAGER");
    atoms_.targets = connection_.atom("TARGETS");
    atoms_.timestamp = connection_.atom("TIMESTAMP");
    atoms_.incr = connection_.atom("INCR");
    atoms_.utf8String = connection_.atom("UTF8_STRING");

    window_ = xcb_generate_id(c);
    // Incremental transfers are paced by PropertyNotify events on this window, which arrive only
    // if selected here.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, connection_.root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_xfixes_select_selection_input(c, window_, atoms_.clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // What is on the clipboard now counts as seen: it is never read, nor served.
    XcbPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms_.clipboard), nullptr));
    // Owner changes were selected before this query, so none can slip in between unseen. This
    // content stays change 0 with foreign false, which run() refuses to read.
    current_.owner = owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
    xcb_flush(c);

    server_ = std::make_unique<X11SelectionServer>(*this);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) return;
    // Started last, because run() uses the window, the atoms, the server and wakeFd_ without a
    // lock.
    thread_ = std::thread([this] { run(); });
}

X11ClipboardWorker::~X11ClipboardWorker() {
    // Set before the write, so that the woken thread finds it. A read in progress sees it in
    // waitFor and ends early.
    stopping_ = true;
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        (void)::write(wakeFd_, &one, sizeof one);
    }
    // The thread uses server_, the window and wakeFd_ until it ends, so none of them may be
    // released before the join.
    if (thread_.joinable()) thread_.join();
    server_.reset();
    if (window_ != XCB_WINDOW_NONE && connection_.isUsable()) {
        xcb_destroy_window(connection_.get(), window_);
        xcb_flush(connection_.get());
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void X11ClipboardWorker::capture(ClipboardChange change, CaptureRules rules, std::optional<SourceApp> source) {
    if (!isRunning()) return;
    {
        std::lock_guard lock(mutex_);
        request_ = Request{change, std::move(rules), std::move(source)};
    }
    // The eventfd adds up writes: two calls before the thread wakes leave a count of 2, which one
    // read clears, while request_ holds the second request.
    const std::uint64_t one = 1;
    (void)::write(wakeFd_, &one, sizeof one);
}

std::optional<X11ClipboardWorker::Request> X11ClipboardWorker::takeRequest() {
    std::lock_guard lock(mutex_);
    std::optional<Request> taken;
    // Swapping empties the slot under the lock. The read itself runs unlocked, so capture() does
    // not wait for a slow owner.
    taken.swap(request_);
    return taken;
}

bool X11ClipboardWorker::isOwn(xcb_window_t window) const {
    return ownClient_.contains(window) || workerClient_.contains(window);
}

void X11ClipboardWorker::run() {
    pthread_setname_np(pthread_self(), "ostrel-capture");
    xcb_connection_t* c = connection_.get();
    while (!stopping_) {
        // Events come before requests, so an owner change that has already arrived outdates a
        // request before its read starts.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            XcbPointer<xcb_generic_event_t> owned(event);
            dispatch(*event);
        }
        // A null from xcb_poll_for_event means either no event or a broken connection; this tells
        // them apart.
        if (xcb_connection_has_error(c) != 0) {
            qCWarning(logCapture) << "lost the connection to the X display; copies are no longer recorded";
            return;
        }
        if (auto request = takeRequest()) {
            // A request for change 7 is dropped without a report once change 8 is current.
            if (request->change == current_.change && current_.foreign) read(std::move(*request));
            // Waiting for replies can move events into xcb's own queue, where poll() on the socket
            // cannot see them, and a read may have cleared wakeFd_ for a newer request. Both are
            // checked again before sleeping.
            continue;
        }
        sleep(server_->nextDeadline());
        server_->dropStalledTransfers(Clock::now());
    }
}

void X11ClipboardWorker::sleep(std::optional<Clock::time_point> deadline) {
    // xcb buffers requests; without the flush the thread could sleep waiting for the answer to one
    // not yet sent.
    xcb_flush(connection_.get());
    int timeout = -1;
    if (deadline) {
        // Rounding up turns 0.4 ms into 1, not 0, which would spin until the deadline. A passed
        // deadline gives 0, and 90 s is cut to 60 s, after which the caller loops again.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        timeout = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
    }
    pollfd fds[2] = {{xcb_get_file_descriptor(connection_.get()), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    ::poll(fds, 2, timeout);
    // The count must be read back to zero, or every later poll would return at once.
    if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        (void)::read(wakeFd_, &count, sizeof count);
    }
}

std::optional<XcbConnection::Event> X11ClipboardWorker::waitFor(
    const std::function<bool(const xcb_generic_event_t&)>& wanted, Clock::time_point deadline) {
    xcb_connection_t* c = connection_.get();
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            XcbConnection::Event owned(event, std::free);
            // The wanted event goes to the caller alone. Those before it are dispatched in order
            // of arrival, so an earlier owner change already shows in currentChange() when this
            // returns.
            if (wanted(*owned)) return owned;
            dispatch(*owned);
        }
        if (xcb_connection_has_error(c) != 0 || stopping_) return std::nullopt;
        const auto now = Clock::now();
        // Tested after the queue is drained, so an answer that is already here counts even at the
        // deadline.
        if (now >= deadline) return std::nullopt;
        // Transfers being served may expire before the caller's deadline, so the sleep ends at
        // whichever comes first.
        const auto serving = server_->nextDeadline();
        sleep(serving ? std::min(*serving, deadline) : deadline);
        server_->dropStalledTransfers(Clock::now());
    }
}

void X11ClipboardWorker::dispatch(const xcb_generic_event_t& event) {
    if (eventType(event) == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        ownerChanged(event);
        return;
    }
    server_->handle(event);
}

void X11ClipboardWorker::ownerChanged(const xcb_generic_event_t& event) {
    const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
    if (notify.selection != atoms_.clipboard) return;
    const Content before = current_;
    // Every change gets a number, this program's own included, so that any of them outdates a read
    // in progress.
    current_ = Content{++changes_, XCB_WINDOW_NONE, notify.selection_timestamp, false};

    if (notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER) {
        current_.owner = notify.owner;
        current_.foreign = notify.owner != XCB_WINDOW_NONE && !isOwn(notify.owner);
        kept_.reset(); // the copy it held has left the clipboard
        // When the owner is window_, the event reports the worker's own claim from serveKeptCopy,
        // and serving must go on.
        if (notify.owner != window_) server_->stopOwning();
        if (current_.foreign) {
            qCDebug(logCapture) << "change" << current_.change << ": new content of window" << notify.owner;
            if (callbacks_.changed) callbacks_.changed(current_.change);
        }
        return;
    }
    // The owner's window was destroyed or its client closed: the content went with it.
    const bool keptWasCurrent = kept_ && kept_->change == before.change && before.foreign;
    qCDebug(logCapture) << "change" << current_.change << ": the owner of change" << before.change << "went away";
    // This is the time of the loss, not of the copy. X ignores a claim older than the selection's
    // last change, so a program that copied since then keeps the clipboard.
    if (keptWasCurrent) serveKeptCopy(notify.timestamp);
    kept_.reset();
}

void X11ClipboardWorker::serveKeptCopy(xcb_timestamp_t time) {
    xcb_connection_t* c = connection_.get();
    XcbPointer<xcb_get_selection_owner_reply_t> manager(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms_.clipboardManager), nullptr));
    if (manager && manager->owner != XCB_WINDOW_NONE) {
        qCDebug(logCapture) << "a clipboard manager keeps the clipboard; the copy is left to it";
        return;
    }
    if (server_->serve(kept_->snapshot, time)) {
        qCDebug(logCapture) << "serving the copy of change" << kept_->change << "after its owner went away";
    }
}

void X11ClipboardWorker::read(Request request) {
    // Remembered here because readSnapshot dispatches events while it waits, which can replace
    // current_.
    const ClipboardChange change = current_.change;
    qCDebug(logCapture) << "change" << change << ": reading";
    auto reader = std::make_shared<X11SelectionReader>(*this, current_.since, limits_);
    SelectionContent content(reader, request.rules.maxRepresentationBytes, maxFilesPerCopy);
    ClipSnapshot snapshot = readSnapshot(content, request.rules, request.source, extract_);
    if (reader->superseded() || current_.change != change) {
        qCDebug(logCapture) << "change" << change << ": read given up, newer content came";
        return;
    }
    if (reader->gaveUp() && !holdsCompleteTextOrImage(snapshot)) {
        qCDebug(logCapture) << "change" << change << ": the owner did not answer in time; nothing whole was read";
        snapshot = {};
    }
    // Kept as a copy, since the snapshot itself is moved into the callback below.
    if (!snapshot.items.empty()) kept_ = Kept{change, snapshot};
    qCDebug(logCapture) << "change" << change << ": read" << snapshot.items.size() << "items";
    // An empty snapshot is reported too; only a read overtaken by newer content ends without a
    // report.
    if (callbacks_.captured) callbacks_.captured(change, std::move(snapshot), std::move(request.source));
}

} // namespace ostrel

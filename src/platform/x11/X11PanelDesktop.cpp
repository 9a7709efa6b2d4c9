/*
 * Observes the mouse and drags through private X connections. The object's own connection counts
 * drags from selection events and answers the button query, while each click watch opens another
 * one for raw button events. Clicks are pushed to a callback by way of Qt's event loop; drags only
 * raise a counter that dragCount() returns. What the server cannot provide shows as a null watch
 * or a count that stays at 0.
 */
#include "x11/X11PanelDesktop.h"

#include "x11/XcbEventPump.h"
#include "x11/XcbPointer.h"

#include <QCursor>
#include <QObject>

#include <xcb/xfixes.h>
#include <xcb/xinput.h>

namespace ostrel {
namespace {

constexpr std::uint32_t leftButton = 1;
constexpr std::uint32_t rightButton = 3;

// One watch for presses, with a connection of its own. It reports nothing until start() has
// succeeded: the pump stays in a local variable until every check has passed, so a failed start
// closes it on return.
class RawClickWatch final : public PanelDesktop::ClickWatch {
public:
    explicit RawClickWatch(std::function<void(PanelDesktop::Button)> pressed) : pressed_(std::move(pressed)) {}

    bool start() {
        auto pump = std::make_unique<XcbEventPump>([this](const xcb_generic_event_t& event) { handle(event); });
        if (!pump->isValid()) return false;
        xcb_connection_t* c = pump->get();
        const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
        if (!xinput || !xinput->present) return false;
        // Besides asking for the server's version, this tells the server which XInput 2 version
        // the client speaks, so it precedes the selection. A reply of 2.2 or 3.0 passes below, 2.1
        // does not.
        XcbPointer<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2)) {
            return false;
        }
        // The request expects the mask words directly behind their header, so both lie in one
        // struct and only the header's address is passed. The 1 in the header is the mask's length
        // in 32-bit units.
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t mask;
        } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
        // The checked form waits for the server's verdict, so a refusal fails start() here instead
        // of arriving later as an error event.
        XcbPointer<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_input_xi_select_events_checked(c, pump->root(), 1, &selection.head)));
        if (error) return false;
        opcode_ = xinput->major_opcode;
        pump_ = std::move(pump);
        pump_->sync();
        return true;
    }

private:
    void handle(const xcb_generic_event_t& event) {
        if (eventType(event) != XCB_GE_GENERIC) return;
        const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
        // Generic events of all extensions share one event code; only the extension's opcode
        // together with the event type identifies a raw press.
        if (raw.extension != opcode_ || raw.event_type != XCB_INPUT_RAW_BUTTON_PRESS) return;
        // Buttons 4 to 7 are the wheel: scrolling is no click.
        if (raw.detail != leftButton && raw.detail != rightButton) return;
        const auto button = raw.detail == leftButton ? PanelDesktop::Button::left : PanelDesktop::Button::right;
        // Reported once this event has been handled: the call may well end the watch. A watch that
        // has ended reports nothing more.
        QMetaObject::invokeMethod(&context_, [this, button] { pressed_(button); }, Qt::QueuedConnection);
    }

    std::function<void(PanelDesktop::Button)> pressed_;
    QObject context_;
    // Declared after pressed_ and context_ and therefore destroyed before them: its handler uses
    // both.
    std::unique_ptr<XcbEventPump> pump_;
    std::uint8_t opcode_ = 0;
};

} // namespace

X11PanelDesktop::X11PanelDesktop()
    : connection_(std::make_unique<XcbEventPump>(
          [this](const xcb_generic_event_t& event) { handleSelectionEvent(event); })) {
    if (!connection_->isValid()) return;
    xcb_connection_t* c = connection_->get();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return;
    // XFixes requires a client to negotiate the version before it sends other requests of the
    // extension. Returning early here or above leaves watchesDrags_ false, and so the count at 0.
    XcbPointer<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr));
    if (!version) return;
    // Selection events are reported to a window of this connection.
    const xcb_window_t window = xcb_generate_id(c);
    // Serves only as the address for the events and is not mapped. An input-only window must have
    // no border, and its depth of 0 is what XCB_COPY_FROM_PARENT stands for.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection_->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_xfixes_select_selection_input(c, window, connection_->connection().atom("XdndSelection"),
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    xfixesFirstEvent_ = xfixes->first_event;
    watchesDrags_ = true;
    connection_->sync();
}

X11PanelDesktop::~X11PanelDesktop() = default;

void X11PanelDesktop::handleSelectionEvent(const xcb_generic_event_t& event) {
    // The server assigns an extension's event codes at run time, so the code is an offset from the
    // stored base: with a first event of 87, a selection notify, at offset 0, arrives as 87.
    if (!watchesDrags_ || eventType(event) != xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) return;
    const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
    // Giving the selection up is reported as an owner change too, with no owner; counting it would
    // make one drag look like two.
    if (notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify.owner != XCB_WINDOW_NONE) ++drags_;
}

std::unique_ptr<PanelDesktop::ClickWatch> X11PanelDesktop::watchClicks(std::function<void(Button)> pressed) {
    auto watch = std::make_unique<RawClickWatch>(std::move(pressed));
    if (!watch->start()) return nullptr;
    return watch;
}

bool X11PanelDesktop::leftButtonDown() {
    if (!connection_->isValid()) return false;
    xcb_connection_t* c = connection_->get();
    XcbPointer<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_->root()), nullptr));
    return reply && (reply->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
}

QPoint X11PanelDesktop::pointer() { return QCursor::pos(); }

// The count never goes down, so a drag that begins between two calls shows as a larger second
// result, for example 4 and then 5.
std::uint64_t X11PanelDesktop::dragCount() {
    // Count what has arrived, also what the event loop has not handed over yet.
    if (watchesDrags_) connection_->dispatchPending();
    return drags_;
}

} // namespace ostrel

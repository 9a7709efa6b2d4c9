#pragma once

// Follows who owns the CLIPBOARD, as any X client can through XFixes, so that a test can tell whether
// (and when) a program took the clipboard, in the order the X server saw it.

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ostrel::test {

class SelectionOwnerLog {
public:
    struct Entry {
        enum class Kind { owner, windowDestroyed, clientClosed } kind;
        xcb_window_t owner; // the new owner for `owner` entries
    };

    SelectionOwnerLog() {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        std::free(xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), nullptr));
        firstEvent_ = xcb_get_extension_data(c_, &xcb_xfixes_id)->first_event;
        clipboard_ = atom("CLIPBOARD");
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_xfixes_select_selection_input(c_, window_, clipboard_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // A round trip: from here on every change is in the log.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~SelectionOwnerLog() { xcb_disconnect(c_); }
    SelectionOwnerLog(const SelectionOwnerLog&) = delete;
    SelectionOwnerLog& operator=(const SelectionOwnerLog&) = delete;

    // Everything seen so far, oldest first.
    const std::vector<Entry>& entries() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            if ((event->response_type & 0x7F) == firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
                const auto kind = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? Entry::Kind::owner
                                  : notify->subtype == XCB_XFIXES_SELECTION_EVENT_SELECTION_WINDOW_DESTROY
                                      ? Entry::Kind::windowDestroyed
                                      : Entry::Kind::clientClosed;
                entries_.push_back({kind, notify->owner});
            }
            std::free(event);
        }
        return entries_;
    }

    // How many times the clipboard got a new owner (any owner but none) so far.
    int ownerChanges() {
        int count = 0;
        for (const auto& entry : entries()) count += entry.kind == Entry::Kind::owner && entry.owner != XCB_WINDOW_NONE;
        return count;
    }

    // The clipboard's owner now (asked of the server).
    xcb_window_t owner() {
        auto* reply = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr);
        const xcb_window_t result = reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
        std::free(reply);
        return result;
    }

private:
    xcb_atom_t atom(const std::string& name) {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    std::uint8_t firstEvent_ = 0;
    std::vector<Entry> entries_;
};

} // namespace ostrel::test

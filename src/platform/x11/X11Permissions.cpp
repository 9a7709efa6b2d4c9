/*
 * Probes the display over a short-lived connection and keeps the verdict in an atomic, so that
 * later calls return without opening another one.
 */
#include "x11/X11Permissions.h"

#include "x11/XcbPointer.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

namespace ostrel {

bool X11Permissions::accessibilityTrusted() const {
    if (const Answer known = answer_.load(); known != Answer::unknown) return known == Answer::trusted;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, with the error inside; it has to be
    // disconnected all the same. answer_ is left unknown, so the next call tries again.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    bool trusted = false;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    if (xtest && xtest->present && xinput && xinput->present) {
        XcbPointer<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
            connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
        // A version of 2.2, 2.4 or 3.0 passes, 2.1 does not; a missing reply counts as no.
        trusted = version && (version->major_version > 2 ||
                              (version->major_version == 2 && version->minor_version >= 2));
    }
    // A connection lost half-way gives no answer to keep.
    if (xcb_connection_has_error(connection) == 0) answer_ = trusted ? Answer::trusted : Answer::untrusted;
    xcb_disconnect(connection);
    return trusted;
}

} // namespace ostrel

#pragma once

// Qt takes a selection on its own X connection as of the newest server time that connection has seen,
// and the X server ignores an owner older than the selection's last change. In the program a person's
// key or click, which Qt handles, comes before every write of the clipboard. A test that writes at once
// may follow a change that another connection made after Qt last ran (an earlier test's capture worker
// serving a copy whose owner quit): Qt's write is then ignored. This brings Qt's time up to now.

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace ostrel::test {

// A window of another connection takes PRIMARY now; once Qt has seen that change it can take PRIMARY
// itself, and then gives it up again. False when that does not happen within ten seconds.
inline bool bringQtUpToServerTime() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, window, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
    const auto owner = [c] {
        auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr);
        const xcb_window_t result = reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
        std::free(reply);
        return result;
    };
    const bool tookIt = owner() == window;

    // Qt tells of every change of PRIMARY; each is a moment to try (an earlier change may come first).
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool changed = false;
    const auto connection = QObject::connect(clipboard, &QClipboard::changed, [&](QClipboard::Mode mode) {
        if (mode == QClipboard::Selection) changed = true;
    });
    bool caughtUp = false;
    QElapsedTimer timer;
    timer.start();
    while (tookIt && !caughtUp && timer.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!std::exchange(changed, false)) continue;
        clipboard->setText(QString(), QClipboard::Selection);
        caughtUp = owner() != window;
    }
    QObject::disconnect(connection);
    if (caughtUp) clipboard->clear(QClipboard::Selection);
    xcb_disconnect(c);
    return caughtUp;
}

} // namespace ostrel::test

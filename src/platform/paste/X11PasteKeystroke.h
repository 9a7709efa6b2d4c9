#pragma once

#include "x11/X11Keyboard.h"
#include "x11/XcbConnection.h"
#include "paste/PasteKeystroke.h"

#include <QObject>
#include <QTimer>

#include <optional>

namespace ostrel {

// Ctrl+V through XTEST into the window that was in front when the history panel opened. X11 has no
// panel that takes keys without becoming the active window, so that window is remembered when the
// panel opens and made active again before the keystroke. Modifier keys the user still holds (Alt
// from Alt+Return, say) are released first, so that the application sees exactly Ctrl+V.
class X11PasteKeystroke : public QObject, public PasteKeystroke {
public:
    // How long to wait for the window manager to activate the remembered window.
    static constexpr int activationTimeoutMs = 500;

    X11PasteKeystroke();

    // Remembers the active window (_NET_ACTIVE_WINDOW) as the one to paste into.
    void rememberFrontWindow();
    std::optional<xcb_window_t> frontWindow() const { return frontWindow_; }

    // Activates the remembered window, waits until it is active (or the time runs out), then releases
    // held modifiers and types Ctrl+V. Returns at once; the keystroke follows on the main thread.
    void send() override;

private:
    std::optional<xcb_window_t> activeWindow();
    void typeCtrlV();

    XcbConnection connection_;
    std::optional<X11Keyboard> keyboard_;
    std::optional<xcb_window_t> frontWindow_;
    QTimer activationPoll_;
    int pollsLeft_ = 0;
};

} // namespace ostrel

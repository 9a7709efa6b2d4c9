#pragma once

#include "x11/FrontWindow.h"
#include "x11/X11Keyboard.h"
#include "x11/XcbConnection.h"
#include "paste/PasteChord.h"
#include "paste/PasteKeystroke.h"

#include <QObject>
#include <QTimer>

#include <optional>

class QClipboard;

namespace ostrel {

// The paste keystroke through XTEST into the window that was in front when the history panel opened:
// the chord its application pastes with (PasteChord: Ctrl+V, Ctrl+Shift+V in terminal emulators,
// Shift+Insert in xterm and urxvt, which paste PRIMARY, so the clipboard's content is put there
// first). X11 has no panel that takes keys without becoming the active window, so the panel tells
// which window was in front as it opens, and that window is made active again before the keystroke,
// which waits until the window manager names it active and the keyboard focus is in it (a window
// manager may name it before the focus has moved, and keys typed then would reach the window that
// still has the focus).
// Modifier keys the user still holds (Alt from Alt+Return, say) are released first, so that the
// application sees exactly the chord.
class X11PasteKeystroke : public QObject, public PasteKeystroke {
public:
    // How long to wait for the window manager to activate the remembered window.
    static constexpr int activationTimeoutMs = 500;

    // The clipboard must be the application's (QGuiApplication::clipboard()); `front` must outlive
    // the keystroke.
    X11PasteKeystroke(QClipboard* clipboard, FrontWindow& front);

    // The window to paste into; without one, the keystroke goes to the active window.
    void setFrontWindow(std::optional<xcb_window_t> window) { frontWindow_ = window; }
    std::optional<xcb_window_t> frontWindow() const { return frontWindow_; }

    // Activates the remembered window, waits until it is active with the keyboard focus (or the time
    // runs out), then releases held modifiers and types its paste chord. Returns at once; the
    // keystroke follows on the main thread.
    void send() override;

private:
    bool frontWindowHasFocus();
    void typeChord();
    // Puts what this program has on the CLIPBOARD on PRIMARY as well.
    void copyClipboardToPrimary();

    QClipboard* clipboard_;
    FrontWindow& front_;
    XcbConnection connection_;
    std::optional<X11Keyboard> keyboard_;
    std::optional<xcb_window_t> frontWindow_;
    QTimer activationPoll_;
    int pollsLeft_ = 0;
};

} // namespace ostrel

#pragma once

#include "settings/ShortcutRecording.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace ostrel {

// The control of the settings window's "Shortcut" row: a button that shows the stored shortcut and,
// once clicked, records the next key combination pressed anywhere in the program, and the checker's
// note under it. While it records it grabs the keyboard and takes every key press of the program (so
// Ctrl+Q quits nothing, Ctrl+W and the window manager's Alt+F4 close nothing, and a key another client
// has grabbed, such as Print, reaches it too), and the hot key is released (`holdHotKey(true)`), so
// that pressing the current hot key reaches it as well. Leaving the screen (the window closed) or the
// window losing the focus stops the recording and lets go of the keyboard.
class ShortcutRecorder final : public QWidget {
    Q_OBJECT

public:
    ShortcutRecorder(Preferences& preferences, const ShortcutChecker& checker, ShortcutAvailability& availability,
                     std::function<void(bool held)> holdHotKey, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    ShortcutRecording& recording() { return recording_; }
    QPushButton* button() const { return button_; }
    QLabel* note() const { return note_; }

    // The name a key gets: the key's own name for keys that type no character ("Enter", "Tab",
    // "Space", "Backspace", "F5", "Left", …), else the character it types without modifiers, upper-cased,
    // else "?".
    static QString keyName(std::uint16_t keyCode, const std::optional<QString>& characters);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void recordingChanged(bool recording);
    void refresh();

    std::function<void(bool)> holdHotKey_;
    ShortcutRecording recording_;
    Preferences& preferences_;
    Subscription shortcutWatch_;
    QPushButton* button_;
    QLabel* note_;
};

} // namespace ostrel

#pragma once

#include "keys/ShortcutAvailability.h"
#include "keys/ShortcutChecker.h"
#include "settings/Preferences.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// What the shortcut recorder decides: it records one key combination at a time, asks the checker
// about it and, for one that is neither reserved nor held by another program, stores it as the hot key.
// A refused combination leaves a red note and recording goes on; one with a warning is stored with an
// orange note; a clean one is stored silently. Main thread only.
class ShortcutRecording {
public:
    struct Message {
        std::string text;
        bool blocked = false;
        bool operator==(const Message&) const = default;
    };

    // Who else may hold a combination: "Already used by another application."
    static constexpr const char* anotherApplication = "another application";
    // Why a key without a place in the key table is refused.
    static constexpr const char* unusableKey = "Ostrel cannot use this key for its shortcut.";

    // Every collaborator must outlive the recording. `recordingChanged` is told when recording starts
    // and when it stops: the owner takes the keyboard's keys for the recorder while it records and
    // releases the hot key, so that the keys reach it.
    ShortcutRecording(Preferences& preferences, const ShortcutChecker& checker, ShortcutAvailability& availability,
                      std::function<void(bool recording)> recordingChanged);

    bool recording() const { return recording_; }
    const std::optional<Message>& message() const { return message_; }

    // Starts recording and clears the note.
    void start();
    // Stops recording; the note stays.
    void stop();

    // One key pressed while recording: its positional key code, its modifier flags (EventFlags) and the
    // key's name. Escape, with any modifiers, stops recording and changes nothing else.
    void record(std::uint16_t keyCode, std::uint64_t flags, const std::string& name);
    // One key pressed while recording that no shortcut can be made of (Print, Pause, …): refused with
    // a red note under its modifier flags and name, and recording goes on.
    void recordUnusable(std::uint64_t flags, const std::string& name);

    // When the recorder comes into view: a stored shortcut that the checker now warns about shows its
    // warning; otherwise there is no note.
    void appear();

    // Told after every change of `recording` or `message`.
    std::function<void()> changed;

private:
    void setMessage(std::optional<Message> message);

    Preferences& preferences_;
    const ShortcutChecker& checker_;
    ShortcutAvailability& availability_;
    std::function<void(bool)> recordingChanged_;
    bool recording_ = false;
    std::optional<Message> message_;
};

} // namespace ostrel

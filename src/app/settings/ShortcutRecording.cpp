/*
 * Holds the recording state and decides what becomes of each key combination, without touching any
 * widget. Between start() and stop(), record() builds a candidate, has it checked and either
 * refuses it and keeps listening, or stores it and stops. The owner hears of starts and stops
 * through recordingChanged_, and of anything to redraw through changed.
 */
#include "settings/ShortcutRecording.h"

#include "keys/EventFlags.h"

#include <utility>

namespace ostrel {
namespace {

constexpr std::uint16_t escapeKey = 53;

// Copies the four known modifiers one by one and drops any other flag bits, so command and shift
// give exactly Shortcut::command | Shortcut::shift.
Shortcut candidateOf(std::uint16_t keyCode, std::uint64_t flags, const std::string& name) {
    Shortcut candidate{keyCode, 0, name};
    if (flags & EventFlags::command) candidate.modifiers |= Shortcut::command;
    if (flags & EventFlags::option) candidate.modifiers |= Shortcut::option;
    if (flags & EventFlags::control) candidate.modifiers |= Shortcut::control;
    if (flags & EventFlags::shift) candidate.modifiers |= Shortcut::shift;
    return candidate;
}

} // namespace

ShortcutRecording::ShortcutRecording(Preferences& preferences, const ShortcutChecker& checker,
                                     ShortcutAvailability& availability, std::function<void(bool)> recordingChanged)
    : preferences_(preferences),
      checker_(checker),
      availability_(availability),
      recordingChanged_(std::move(recordingChanged)) {}

void ShortcutRecording::start() {
    message_.reset();
    // Starting again while recording only clears the note; the owner is not told twice.
    if (!recording_) {
        recording_ = true;
        if (recordingChanged_) recordingChanged_(true);
    }
    if (changed) changed();
}

void ShortcutRecording::stop() {
    if (!recording_) return;
    recording_ = false;
    if (recordingChanged_) recordingChanged_(false);
    if (changed) changed();
}

void ShortcutRecording::record(std::uint16_t keyCode, std::uint64_t flags, const std::string& name) {
    if (!recording_) return;
    // Tested before the flags are read, so that Escape cancels with modifiers held as well.
    if (keyCode == escapeKey) {
        stop();
        return;
    }
    Shortcut candidate = candidateOf(keyCode, flags, name);

    ShortcutVerdict verdict = checker_.check(KeyCombo(keyCode, candidate.keyModifiers()));
    // Another program's grab keeps the hot key from ever firing; ask only about what could be stored.
    if (verdict.kind != ShortcutVerdict::Kind::blocked && availability_.isTaken(candidate)) {
        verdict = ShortcutVerdict::blocked(std::string("Already used by ") + anotherApplication + ".");
    }
    switch (verdict.kind) {
    case ShortcutVerdict::Kind::blocked:
        // Returns without stop(), so the next press is tried too. A taken combination reads as its
        // display text followed by ": Already used by another application. Try another."
        setMessage(Message{candidate.display() + ": " + verdict.text + " Try another.", true});
        return;
    case ShortcutVerdict::Kind::warning:
        setMessage(Message{verdict.text, false});
        break;
    case ShortcutVerdict::Kind::ok:
        setMessage(std::nullopt);
        break;
    }
    // Stored before stop(), so the preference already holds the new shortcut when the owner learns
    // that recording has ended. A warning set above survives, since stop() leaves the message
    // alone.
    preferences_.setShortcut(std::move(candidate));
    stop();
}

void ShortcutRecording::recordUnusable(std::uint64_t flags, const std::string& name) {
    if (!recording_) return;
    // The key code 0 only fills the field: this candidate supplies the displayed text and is never
    // stored.
    setMessage(Message{candidateOf(0, flags, name).display() + ": " + unusableKey + " Try another.", true});
}

void ShortcutRecording::appear() {
    std::optional<Message> message;
    if (const auto& stored = preferences_.shortcut()) {
        const ShortcutVerdict verdict = checker_.check(KeyCombo(stored->keyCode, stored->keyModifiers()));
        if (verdict.kind == ShortcutVerdict::Kind::warning) message = Message{verdict.text, false};
    }
    setMessage(std::move(message));
}

void ShortcutRecording::setMessage(std::optional<Message> message) {
    message_ = std::move(message);
    if (changed) changed();
}

} // namespace ostrel

/*
 * Turns one key press and a snapshot of the panel's state into a KeyCommand, without acting on
 * anything itself. The entry point extracts three modifier flags, then hands the press to the
 * handler of the first mode that applies; those handlers share no state, so the order of the mode
 * checks decides which one wins. Each handler returns either a consumed command, with the fields
 * its action needs filled in, or an unconsumed one that leaves the key to the focused view.
 */
#include "panel/HistoryKeyMap.h"

#include "keys/EventFlags.h"

#include <array>
#include <optional>

namespace ostrel {
namespace {

// Positional virtual key codes of the keys the map knows.
namespace Key {
constexpr std::uint16_t s = 1;
constexpr std::uint16_t z = 6;
constexpr std::uint16_t e = 14;
constexpr std::uint16_t p = 35;
constexpr std::uint16_t returnKey = 36;
constexpr std::uint16_t comma = 43;
constexpr std::uint16_t tab = 48;
constexpr std::uint16_t deleteKey = 51;
constexpr std::uint16_t escape = 53;
constexpr std::uint16_t keypadEnter = 76;
constexpr std::uint16_t pageUp = 116;
constexpr std::uint16_t forwardDelete = 117;
constexpr std::uint16_t pageDown = 121;
constexpr std::uint16_t down = 125;
constexpr std::uint16_t up = 126;
// Position in the array is the digit minus one, and the codes do not rise evenly: 5 is 23 and 6 is
// 22, so sorting them would swap rows. Both arrays need the same length, because digitIndex walks
// them with one counter.
constexpr std::array<std::uint16_t, 9> digits{18, 19, 20, 21, 23, 22, 26, 28, 25};
constexpr std::array<std::uint16_t, 9> keypadDigits{83, 84, 85, 86, 87, 88, 89, 91, 92};
} // namespace Key

using Action = KeyCommand::Action;

KeyCommand consumed(Action action) {
    KeyCommand command;
    command.action = action;
    command.consumed = true;
    return command;
}

KeyCommand passes() { return {}; }

bool isReturn(std::uint16_t code) { return code == Key::returnKey || code == Key::keypadEnter; }

// 0 for the 1 key (or keypad 1) … 8 for the 9 key; absent for other keys.
std::optional<std::size_t> digitIndex(std::uint16_t code) {
    for (std::size_t i = 0; i < Key::digits.size(); ++i) {
        if (Key::digits[i] == code || Key::keypadDigits[i] == code) return i;
    }
    return std::nullopt;
}

// Keys other than Return and Escape are swallowed with no action, so typing cannot reach the
// focused view while the question is open.
KeyCommand confirmingClearAll(const KeyPress& key) {
    if (isReturn(key.keyCode)) return consumed(Action::clearAll);
    if (key.keyCode == Key::escape) return consumed(Action::endClearAllConfirmation);
    return consumed(Action::none);
}

// Return without command passes on to the focused view, as does ordinary typing; only with command
// does it save.
KeyCommand editing(const KeyPress& key, bool command) {
    if ((key.keyCode == Key::s || isReturn(key.keyCode)) && command) return consumed(Action::saveEditing);
    if (key.keyCode == Key::escape) return consumed(Action::cancelEditing);
    return passes();
}

KeyCommand normal(const KeyPress& key, const KeyMapState& state, bool command, bool option, bool shift) {
    const std::uint16_t code = key.keyCode;
    KeyCommand result;
    if (code == Key::up || code == Key::down) {
        if (command) {
            result = consumed(Action::moveToEdge);
            result.top = code == Key::up;
        } else {
            result = consumed(Action::moveSelection);
            result.step = code == Key::up ? -1 : 1;
        }
        result.extend = shift;
        return result;
    }
    if (code == Key::pageUp || code == Key::pageDown) {
        result = consumed(Action::moveSelection);
        result.step = code == Key::pageUp ? -10 : 10;
        result.extend = shift;
        return result;
    }
    if (isReturn(code)) {
        result = consumed(Action::choose);
        // Command is tested first, so command and option held together copy.
        result.mode = command ? PasteMode::copy : option ? PasteMode::pastePlainText : PasteMode::paste;
        return result;
    }
    // With a query typed, the first Escape clears it; a further one, once the query is empty,
    // closes.
    if (code == Key::escape) return consumed(state.queryIsEmpty ? Action::close : Action::clearQuery);
    if (code == Key::tab) {
        result = consumed(Action::cycleFilter);
        result.backwards = shift;
        return result;
    }
    if (code == Key::z) {
        // With shift held or no deletion to undo, the key passes on, leaving the focused view free
        // to handle it.
        if (command && !shift && state.hasPendingUndo) return consumed(Action::undoDelete);
        return passes();
    }
    if ((code == Key::deleteKey || code == Key::forwardDelete) && command)
        return consumed(shift ? Action::askToClearAll : Action::deleteSelected);
    if (code == Key::comma && command) return consumed(Action::closeAndOpenSettings);
    if (code == Key::p && command) return consumed(Action::togglePinSelected);
    if (code == Key::e && command) return consumed(Action::startEditing);
    // Command with the 5 key (code 23) gives index 4. Option held as well makes the key fall
    // through to passes().
    if (const auto index = digitIndex(code); index && command && !option) {
        result = consumed(Action::chooseIndex);
        result.index = *index;
        result.mode = PasteMode::paste;
        return result;
    }
    return passes();
}

} // namespace

KeyCommand historyKeyCommand(const KeyPress& key, const KeyMapState& state) {
    const bool command = (key.modifiers & EventFlags::command) != 0;
    const bool option = (key.modifiers & EventFlags::option) != 0;
    const bool shift = (key.modifiers & EventFlags::shift) != 0;
    // Must come before the other modes: otherwise a key pressed during the wait could still clear,
    // save or move the selection.
    if (state.isChoiceWaiting) return consumed(Action::none);
    if (state.isConfirmingClearAll) return confirmingClearAll(key);
    if (state.isEditing) return editing(key, command);
    return normal(key, state, command, option, shift);
}

} // namespace ostrel

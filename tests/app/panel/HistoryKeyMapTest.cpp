/*
 * Checks historyKeyCommand, which turns a key press and a small state of the panel into a command,
 * without a window or a model. The first test is a table: each case names a state, a key with its
 * modifiers and the whole command expected. Small builders make those commands from a default one,
 * setting just the fields that matter. The second test runs arrow and page keys through
 * combinations of states and modifiers and looks only at whether the key is consumed.
 */
#include "panel/HistoryKeyMap.h"

#include "keys/EventFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

using Action = KeyCommand::Action;

// Each modifier is a bit, so combinations are written with |, as in cmd | shift.
constexpr std::uint64_t cmd = EventFlags::command;
constexpr std::uint64_t opt = EventFlags::option;
constexpr std::uint64_t shift = EventFlags::shift;
constexpr std::uint64_t ctrl = EventFlags::control;
constexpr std::uint64_t caps = EventFlags::capsLock;

// Virtual key codes.
constexpr std::uint16_t A = 0, S = 1, Z = 6, E = 14, P = 35, Return = 36, Comma = 43, Tab = 48, Delete = 51,
                        Escape = 53, Enter = 76, PageUp = 116, ForwardDelete = 117, PageDown = 121, Left = 123,
                        Down = 125, Up = 126, Space = 49, Digit0 = 29, Keypad0 = 82, C = 8, V = 9;

// Each state names just the fields that differ from the default. Designated initializers have to
// follow the order in which KeyMapState declares its members, so a reordering there breaks these
// lines.
const KeyMapState normal{};
const KeyMapState searching{.queryIsEmpty = false};
const KeyMapState undoPending{.hasPendingUndo = true};
const KeyMapState editing{.isEditing = true};
const KeyMapState confirming{.isConfirmingClearAll = true};
// Confirming wins over editing.
const KeyMapState confirmingWhileEditing{.isConfirmingClearAll = true, .isEditing = true};
// The query is not empty here, yet Escape must not clear it while the choice waits.
const KeyMapState choiceWaiting{.queryIsEmpty = false, .isChoiceWaiting = true};

// The base of the builders below. Consumed with Action::none means that the key is swallowed:
// nothing happens, and the search field does not get it either.
KeyCommand consumed(Action action) {
    KeyCommand command;
    command.action = action;
    command.consumed = true;
    return command;
}
// Negative steps go up: the Up key is -1, Page Up is -10.
KeyCommand move(int step, bool extend) {
    KeyCommand command = consumed(Action::moveSelection);
    command.step = step;
    command.extend = extend;
    return command;
}
// top chooses between the first row and the last; extend keeps the selection and stretches it to
// that row.
KeyCommand edge(bool top, bool extend) {
    KeyCommand command = consumed(Action::moveToEdge);
    command.top = top;
    command.extend = extend;
    return command;
}
KeyCommand choose(PasteMode mode) {
    KeyCommand command = consumed(Action::choose);
    command.mode = mode;
    return command;
}
// The index counts from zero, so ⌘1 is index 0 and ⌘9 is index 8.
KeyCommand chooseIndex(std::size_t index) {
    KeyCommand command = consumed(Action::chooseIndex);
    command.index = index;
    return command;
}
// Backwards is what Shift adds to Tab.
KeyCommand cycle(bool backwards) {
    KeyCommand command = consumed(Action::cycleFilter);
    command.backwards = backwards;
    return command;
}
// The default command, not consumed: the key goes on to the text field, which is how typing, ⌘C
// and the caret keys keep working.
const KeyCommand passes{};

struct Case {
    std::string name;
    KeyMapState state;
    KeyPress key;
    KeyCommand expected;
};

// Writes out the fields of a command so that a failure shows which one differs. The enums appear
// as their numbers.
std::string describe(const KeyCommand& command) {
    return "action " + std::to_string(static_cast<int>(command.action)) + (command.consumed ? " consumed" : " passes") +
           " step " + std::to_string(command.step) + " top " + std::to_string(command.top) + " extend " +
           std::to_string(command.extend) + " backwards " + std::to_string(command.backwards) + " mode " +
           std::to_string(static_cast<int>(command.mode)) + " index " + std::to_string(command.index);
}

// The same key means different things by state. Escape does nothing while a choice waits, ends the
// clear-all question, cancels editing, clears a query that is there, and closes the panel when the
// query is empty. The question is looked at before editing, as the state with both set shows. ⌘Z
// is taken only while a deletion can be undone; otherwise it passes.
TEST(HistoryKeyMapTest, EachModeMapsItsKeys) {
    // Digit key codes do not run in order: 5 is 23 but 6 is 22, and the keypad goes from 83 for 1
    // to 91 for 8, where counting on would give 90. An index computed by subtraction would be
    // wrong, hence cases on both sides of these jumps. Modifiers weigh differently by key: ⌥ makes
    // ⌘1 pass while ⇧ and ⌃ do not matter, and with Return ⌘ wins over ⌥, so ⌥⌘Return copies. ⌘
    // turns Down into a jump to the end but leaves Page Down at 10 rows.
    const std::vector<Case> cases{
        // A choice waits for the search typed before it: every key is consumed and does nothing.
        {"choice waiting swallows a letter", choiceWaiting, {A, 0}, consumed(Action::none)},
        {"choice waiting swallows Return", choiceWaiting, {Return, 0}, consumed(Action::none)},
        {"choice waiting swallows ⌘2", choiceWaiting, {19, cmd}, consumed(Action::none)},
        {"choice waiting swallows Escape", choiceWaiting, {Escape, 0}, consumed(Action::none)},
        {"choice waiting swallows Delete", choiceWaiting, {Delete, 0}, consumed(Action::none)},

        // Confirming clear-all: every key is consumed.
        {"confirm Return", confirming, {Return, 0}, consumed(Action::clearAll)},
        {"confirm keypad Enter with ⌘", confirming, {Enter, cmd}, consumed(Action::clearAll)},
        {"confirm Escape ends the question", confirming, {Escape, 0}, consumed(Action::endClearAllConfirmation)},
        {"confirm swallows a letter", confirming, {A, 0}, consumed(Action::none)},
        {"confirm swallows ⌘Z", confirming, {Z, cmd}, consumed(Action::none)},
        {"confirm wins over editing", confirmingWhileEditing, {Escape, 0}, consumed(Action::endClearAllConfirmation)},

        // Editing.
        {"edit ⌘S saves", editing, {S, cmd}, consumed(Action::saveEditing)},
        {"edit ⌘Return saves", editing, {Return, cmd}, consumed(Action::saveEditing)},
        {"edit ⌘Enter saves", editing, {Enter, cmd | shift}, consumed(Action::saveEditing)},
        {"edit S types", editing, {S, 0}, passes},
        {"edit Return breaks the line", editing, {Return, 0}, passes},
        {"edit ⌥Return breaks the line", editing, {Return, opt}, passes},
        {"edit Escape cancels", editing, {Escape, 0}, consumed(Action::cancelEditing)},
        {"edit arrows move the caret", editing, {Up, 0}, passes},
        {"edit Tab types", editing, {Tab, 0}, passes},
        {"edit ⌘P passes", editing, {P, cmd}, passes},

        // Normal: moving.
        {"Up", normal, {Up, 0}, move(-1, false)},
        {"⇧Up", normal, {Up, shift}, move(-1, true)},
        {"Down", normal, {Down, 0}, move(1, false)},
        {"⌘Up goes to the top", normal, {Up, cmd}, edge(true, false)},
        {"⇧⌘Down extends to the end", normal, {Down, cmd | shift}, edge(false, true)},
        {"Page Up", normal, {PageUp, 0}, move(-10, false)},
        {"Page Down ignores ⌘", normal, {PageDown, cmd}, move(10, false)},
        {"⇧Page Down", normal, {PageDown, shift}, move(10, true)},

        // Normal: choosing.
        {"Return pastes", normal, {Return, 0}, choose(PasteMode::paste)},
        {"Enter pastes", normal, {Enter, 0}, choose(PasteMode::paste)},
        {"⌥Return pastes plain text", normal, {Return, opt}, choose(PasteMode::pastePlainText)},
        {"⌘Return copies", normal, {Return, cmd}, choose(PasteMode::copy)},
        {"⌥⌘Return copies", normal, {Return, cmd | opt}, choose(PasteMode::copy)},
        {"⌃Return is not examined", normal, {Return, ctrl | caps}, choose(PasteMode::paste)},
        {"⌘1", normal, {18, cmd}, chooseIndex(0)},
        {"⌘5", normal, {23, cmd}, chooseIndex(4)},
        {"⌘6", normal, {22, cmd}, chooseIndex(5)},
        {"⌘9", normal, {25, cmd}, chooseIndex(8)},
        {"⌘ keypad 1", normal, {83, cmd}, chooseIndex(0)},
        {"⌘ keypad 8", normal, {91, cmd}, chooseIndex(7)},
        {"⌘ keypad 9", normal, {92, cmd}, chooseIndex(8)},
        {"⇧⌘1", normal, {18, cmd | shift}, chooseIndex(0)},
        {"⌃⌘1", normal, {18, cmd | ctrl}, chooseIndex(0)},
        {"⌥⌘1 passes", normal, {18, cmd | opt}, passes},
        {"1 types", normal, {18, 0}, passes},
        {"⌘0 passes", normal, {Digit0, cmd}, passes},
        {"⌘ keypad 0 passes", normal, {Keypad0, cmd}, passes},

        // Normal: Escape, Tab.
        {"Escape closes with an empty query", normal, {Escape, 0}, consumed(Action::close)},
        {"Escape clears a query", searching, {Escape, 0}, consumed(Action::clearQuery)},
        {"Tab", normal, {Tab, 0}, cycle(false)},
        {"⇧Tab", normal, {Tab, shift}, cycle(true)},

        // Normal: undo, delete, clear all.
        {"⌘Z undoes a pending deletion", undoPending, {Z, cmd}, consumed(Action::undoDelete)},
        {"⌘Z without a pending deletion passes", normal, {Z, cmd}, passes},
        {"⇧⌘Z passes", undoPending, {Z, cmd | shift}, passes},
        {"Z types", undoPending, {Z, 0}, passes},
        {"⌘Delete deletes", normal, {Delete, cmd}, consumed(Action::deleteSelected)},
        {"⌘Forward Delete deletes", normal, {ForwardDelete, cmd}, consumed(Action::deleteSelected)},
        {"⇧⌘Delete asks to clear all", normal, {Delete, cmd | shift}, consumed(Action::askToClearAll)},
        {"⇧⌘Forward Delete asks to clear all", normal, {ForwardDelete, cmd | shift}, consumed(Action::askToClearAll)},
        {"Delete edits the search", searching, {Delete, 0}, passes},

        // Normal: settings, pin, edit.
        {"⌘, opens the settings", normal, {Comma, cmd}, consumed(Action::closeAndOpenSettings)},
        {", types", normal, {Comma, 0}, passes},
        {"⌘P pins", normal, {P, cmd}, consumed(Action::togglePinSelected)},
        {"⌘E edits", normal, {E, cmd}, consumed(Action::startEditing)},
        {"E types", normal, {E, 0}, passes},

        // Normal: what the search field keeps.
        {"⌘A", normal, {A, cmd}, passes},
        {"⌘C", normal, {C, cmd}, passes},
        {"⌘V", normal, {V, cmd}, passes},
        {"Left", normal, {Left, 0}, passes},
        {"Space", normal, {Space, 0}, passes},
        {"a letter", normal, {A, 0}, passes},
    };
    for (const Case& c : cases) {
        const KeyCommand got = historyKeyCommand(c.key, c.state);
        // Compares whole commands, so a right action with a wrong step, mode or index fails too. A
        // failed case does not stop the loop.
        EXPECT_EQ(got, c.expected) << c.name << ": got " << describe(got) << ", expected " << describe(c.expected);
    }
}

// The key map gets no model, so it cannot know whether the selection has room to move. Up on the
// first row must still be consumed, or the key would reach the search field.
TEST(HistoryKeyMapTest, ArrowsAndPagesAreConsumedWhateverTheModelHolds) {
    // Editing is left out because arrows pass to the caret there; the confirming and waiting
    // states swallow keys anyway. The loops make 3 × 4 × 5 = 60 combinations.
    for (const KeyMapState& state : {normal, searching, undoPending}) {
        for (std::uint16_t key : {Up, Down, PageUp, PageDown}) {
            // The zero is given its type because a braced list in a range-for needs elements of
            // one type; a plain 0 would be an int beside 64-bit flags and would not compile.
            for (std::uint64_t modifiers : {std::uint64_t{0}, cmd, shift, opt, cmd | shift}) {
                EXPECT_TRUE(historyKeyCommand({key, modifiers}, state).consumed) << key << " " << modifiers;
            }
        }
    }
}

} // namespace
} // namespace ostrel

#pragma once

#include "clip/PasteMode.h"
#include "panel/KeyPress.h"

#include <cstddef>
#include <cstdint>

namespace ostrel {

// What the history panel's key map reads of the model to choose a mode and a row.
struct KeyMapState {
    bool isConfirmingClearAll = false;
    bool isEditing = false;
    bool queryIsEmpty = true;
    bool hasPendingUndo = false;
    // A choice waits for the search typed before it to load; the panel is as good as closed.
    bool isChoiceWaiting = false;
};

// What a key asks the panel to do. `consumed` false means the key passes on to the focused view.
struct KeyCommand {
    enum class Action {
        none,
        clearAll,
        endClearAllConfirmation,
        saveEditing,
        cancelEditing,
        moveToEdge,    // `top`, `extend`
        moveSelection, // `step`, `extend`
        choose,        // `mode`
        chooseIndex,   // `index`, paste
        clearQuery,
        close,
        cycleFilter, // `backwards`
        undoDelete,
        askToClearAll,
        deleteSelected,
        closeAndOpenSettings,
        togglePinSelected,
        startEditing,
    };

    Action action = Action::none;
    bool consumed = false;
    int step = 0;
    bool top = false;
    bool extend = false;
    bool backwards = false;
    PasteMode mode = PasteMode::paste;
    std::size_t index = 0;

    bool operator==(const KeyCommand&) const = default;
};

// The history panel's key map: which command a key-down event of the panel means, in the mode the
// model is in (a choice waiting, confirming clear-all, editing, or normal). Only ⌘, ⌥ and ⇧ are ever
// examined. While a choice waits every key is consumed and does nothing: keys typed after Return
// belong to no search any more, and must not change the one the choice is made on.
KeyCommand historyKeyCommand(const KeyPress& key, const KeyMapState& state);

} // namespace ostrel

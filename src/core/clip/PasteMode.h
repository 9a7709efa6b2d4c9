#pragma once

namespace ostrel {

// What the user asked for when choosing a history entry.
enum class PasteMode {
    paste,          // write every stored representation, then paste
    pastePlainText, // write the plain text only (when the entry has any), then paste
    copy,           // write every stored representation, no keystroke
};

} // namespace ostrel

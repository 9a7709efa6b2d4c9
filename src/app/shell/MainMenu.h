#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QMenu;

namespace ostrel {

// The program's main menu as a table: the application menu, Edit and Window, each entry with its
// title, its command and its keys. The tray's context menu shows it; the desktop has no menu bar of
// a program's own.
namespace MainMenu {

enum class Command { about, settings, hide, quit, undo, redo, cut, copy, paste, selectAll, close, minimize };

// An entry without a command is a separator.
struct Entry {
    std::string_view title;
    std::optional<Command> command;
    std::string_view keys; // as QKeySequence reads them, "" for none
};

struct Menu {
    std::string_view title;
    std::vector<Entry> entries;
};

// The three menus in order: "Ostrel", "Edit", "Window".
const std::vector<Menu>& table();

// One submenu per menu of the table. "Settings…" calls `showSettings`; every other entry performs
// its command on the focused widget or the active window when it is triggered.
std::unique_ptr<QMenu> make(std::function<void()> showSettings);

// What a command other than "settings" does: the edit commands go to `focus` (a line or text
// editor), closing and minimising to the active window, hiding to every window of the program.
void perform(Command command, QWidget* focus);

} // namespace MainMenu
} // namespace ostrel

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QMenu;

namespace ostrel {

// The tray icon's right-click menu, which on this desktop is the program's own menu: one flat list
// of what a user reaches for there, as a table of titles and commands.
namespace MainMenu {

enum class Command { history, pause, settings, about, quit };

// An entry without a command is a separator.
struct Entry {
    std::string_view title;
    std::optional<Command> command;
};

// What the entries do.
struct Actions {
    std::function<void()> showHistory;
    std::function<void()> togglePause;
    std::function<bool()> isPaused;
    std::function<void()> showSettings;
    std::function<void()> quit;
};

// "Clipboard History", "Pause History" (or "Resume History"), "Settings…", "About Ostrel" and
// "Quit Ostrel", in that order, separators between the groups.
const std::vector<Entry>& table();

// The title of the pause entry while the history is paused or not.
std::string_view pauseTitle(bool paused);

// The menu of the table: each entry runs its action; "About Ostrel" shows the about box. The pause
// entry says what it will do each time the menu opens.
std::unique_ptr<QMenu> make(Actions actions);

} // namespace MainMenu
} // namespace ostrel

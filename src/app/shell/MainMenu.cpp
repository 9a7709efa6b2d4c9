/*
 * Builds the menu from a fixed table and ties its commands to the caller's callbacks. make() walks
 * table() in order, adding a separator where an entry has no command; About is the exception,
 * opening the about box directly. The callbacks live in one shared copy that the menu's
 * connections keep alive after make() returns.
 */
#include "shell/MainMenu.h"

#include "shell/AboutBox.h"

#include <QAction>
#include <QMenu>

#include <utility>

namespace ostrel::MainMenu {

namespace {

// Passes the length because a string_view need not end in a null character.
QString text(std::string_view title) { return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())); }

} // namespace

const std::vector<Entry>& table() {
    static const std::vector<Entry> entries{
        {"Clipboard History", Command::history},
        {"Pause History", Command::pause},
        {"", std::nullopt},
        {"Settings\u2026", Command::settings},
        {"About Ostrel", Command::about},
        {"", std::nullopt},
        {"Quit Ostrel", Command::quit},
    };
    return entries;
}

std::string_view pauseTitle(bool paused) { return paused ? "Resume History" : "Pause History"; }

std::unique_ptr<QMenu> make(Actions actions) {
    auto menu = std::make_unique<QMenu>();
    auto shared = std::make_shared<Actions>(std::move(actions));
    // Makes a click handler from a pointer to a member of Actions. The callback is looked up at
    // the click, and an empty one does nothing.
    const auto run = [shared](std::function<void()> Actions::*action) {
        return [shared, action] {
            if (const auto& call = (*shared).*action) call();
        };
    };
    for (const Entry& entry : table()) {
        if (!entry.command) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(text(entry.title));
        switch (*entry.command) {
        case Command::history:
            QObject::connect(action, &QAction::triggered, action, run(&Actions::showHistory));
            break;
        case Command::pause:
            QObject::connect(action, &QAction::triggered, action, run(&Actions::togglePause));
            // The table's title is only the starting text; the entry is renamed just before each
            // opening, since the pause state can change while the menu is closed. Without an
            // isPaused callback it counts as not paused.
            QObject::connect(menu.get(), &QMenu::aboutToShow, action, [action, shared] {
                action->setText(text(pauseTitle(shared->isPaused && shared->isPaused())));
            });
            break;
        case Command::settings:
            QObject::connect(action, &QAction::triggered, action, run(&Actions::showSettings));
            break;
        case Command::about:
            QObject::connect(action, &QAction::triggered, action, [] { AboutBox::show(); });
            break;
        case Command::quit:
            QObject::connect(action, &QAction::triggered, action, run(&Actions::quit));
            break;
        }
    }
    return menu;
}

} // namespace ostrel::MainMenu

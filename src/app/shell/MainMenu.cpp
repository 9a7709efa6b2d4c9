#include "shell/MainMenu.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>

#include <string>

namespace ostrel::MainMenu {

namespace {

constexpr Entry separator{"", std::nullopt, ""};

// The slot of a line or text editor that carries out an edit command.
const char* editSlot(Command command) {
    switch (command) {
    case Command::undo: return "undo";
    case Command::redo: return "redo";
    case Command::cut: return "cut";
    case Command::copy: return "copy";
    case Command::paste: return "paste";
    case Command::selectAll: return "selectAll";
    default: return nullptr;
    }
}

} // namespace

const std::vector<Menu>& table() {
    static const std::vector<Menu> menus{
        {"Ostrel",
         {{"About Ostrel", Command::about, ""},
          separator,
          {"Settings\u2026", Command::settings, "Ctrl+,"},
          separator,
          {"Hide Ostrel", Command::hide, "Ctrl+H"},
          separator,
          {"Quit Ostrel", Command::quit, "Ctrl+Q"}}},
        {"Edit",
         {{"Undo", Command::undo, "Ctrl+Z"},
          {"Redo", Command::redo, "Ctrl+Shift+Z"},
          separator,
          {"Cut", Command::cut, "Ctrl+X"},
          {"Copy", Command::copy, "Ctrl+C"},
          {"Paste", Command::paste, "Ctrl+V"},
          {"Select All", Command::selectAll, "Ctrl+A"}}},
        {"Window", {{"Close", Command::close, "Ctrl+W"}, {"Minimize", Command::minimize, "Ctrl+M"}}},
    };
    return menus;
}

std::unique_ptr<QMenu> make(std::function<void()> showSettings) {
    auto menu = std::make_unique<QMenu>();
    for (const Menu& row : table()) {
        QMenu* submenu = menu->addMenu(QString::fromUtf8(row.title.data(), qsizetype(row.title.size())));
        for (const Entry& entry : row.entries) {
            if (!entry.command) {
                submenu->addSeparator();
                continue;
            }
            QAction* action = submenu->addAction(QString::fromUtf8(entry.title.data(), qsizetype(entry.title.size())));
            if (!entry.keys.empty()) {
                action->setShortcut(QKeySequence(QString::fromUtf8(entry.keys.data(), qsizetype(entry.keys.size()))));
            }
            const Command command = *entry.command;
            if (command == Command::settings) {
                QObject::connect(action, &QAction::triggered, action, [showSettings] {
                    if (showSettings) showSettings();
                });
            } else {
                QObject::connect(action, &QAction::triggered, action,
                                 [command] { perform(command, QApplication::focusWidget()); });
            }
        }
    }
    return menu;
}

void perform(Command command, QWidget* focus) {
    switch (command) {
    case Command::about:
        QMessageBox::about(nullptr, QStringLiteral("About Ostrel"),
                           QStringLiteral("Ostrel %1").arg(QCoreApplication::applicationVersion()));
        return;
    case Command::settings:
        return;
    case Command::hide:
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) window->hide();
        }
        return;
    case Command::quit:
        QCoreApplication::quit();
        return;
    case Command::close:
        if (QWidget* window = QApplication::activeWindow()) window->close();
        return;
    case Command::minimize:
        if (QWidget* window = QApplication::activeWindow()) window->showMinimized();
        return;
    default: {
        // Only editors take the edit commands.
        const char* slot = editSlot(command);
        if (focus && slot && focus->metaObject()->indexOfSlot((std::string(slot) + "()").c_str()) >= 0) {
            QMetaObject::invokeMethod(focus, slot);
        }
        return;
    }
    }
}

} // namespace ostrel::MainMenu

#include "shell/MainMenu.h"

#include "EnsureQtApplication.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

class MainMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_app_shell_tests"); }
};

// A menu as "title keys" lines, "-" for a separator.
std::vector<std::string> lines(const QMenu& menu) {
    std::vector<std::string> result;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            result.push_back("-");
            continue;
        }
        std::string line = action->text().toStdString();
        if (!action->shortcut().isEmpty()) line += " " + action->shortcut().toString().toStdString();
        result.push_back(line);
    }
    return result;
}

TEST_F(MainMenuTest, TheMenusHoldTheirEntriesWithTheirKeysInOrder) {
    int settingsShown = 0;
    const auto menu = MainMenu::make([&] { ++settingsShown; });
    const QList<QAction*> menus = menu->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), "Ostrel");
    EXPECT_EQ(menus[1]->text(), "Edit");
    EXPECT_EQ(menus[2]->text(), "Window");
    EXPECT_EQ(lines(*menus[0]->menu()), (std::vector<std::string>{"About Ostrel", "-", "Settings\u2026 Ctrl+,", "-",
                                                                  "Hide Ostrel Ctrl+H", "-", "Quit Ostrel Ctrl+Q"}));
    EXPECT_EQ(lines(*menus[1]->menu()),
              (std::vector<std::string>{"Undo Ctrl+Z", "Redo Ctrl+Shift+Z", "-", "Cut Ctrl+X", "Copy Ctrl+C",
                                        "Paste Ctrl+V", "Select All Ctrl+A"}));
    EXPECT_EQ(lines(*menus[2]->menu()), (std::vector<std::string>{"Close Ctrl+W", "Minimize Ctrl+M"}));

    menus[0]->menu()->actions()[2]->trigger();
    EXPECT_EQ(settingsShown, 1) << "Settings… opens the settings";
}

TEST_F(MainMenuTest, EditCommandsGoToTheFocusedEditorAndNothingElse) {
    QLineEdit editor(QStringLiteral("some text"));
    editor.setCursorPosition(0);
    MainMenu::perform(MainMenu::Command::selectAll, &editor);
    EXPECT_EQ(editor.selectedText(), "some text");
    MainMenu::perform(MainMenu::Command::cut, &editor);
    EXPECT_EQ(editor.text(), "");
    MainMenu::perform(MainMenu::Command::undo, &editor);
    EXPECT_EQ(editor.text(), "some text");
    MainMenu::perform(MainMenu::Command::redo, &editor);
    EXPECT_EQ(editor.text(), "");

    QPushButton button(QStringLiteral("not an editor"));
    MainMenu::perform(MainMenu::Command::paste, &button);
    MainMenu::perform(MainMenu::Command::copy, nullptr);
    EXPECT_EQ(button.text(), "not an editor");
}

} // namespace
} // namespace ostrel

// The tray icon's right-click menu: one flat list, each entry running its action, the pause entry
// saying what it will do; and the about box it opens.
#include "shell/MainMenu.h"

#include "EnsureQtApplication.h"
#include "shell/AboutBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Menus and dialogs are widgets, which Qt lets exist only after a QApplication; the suite set-up
// runs before the first test makes one.
class MainMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_app_shell_tests"); }
};

// The menu as titles, "-" for a separator, with the keys an entry shows.
std::vector<std::string> lines(const QMenu& menu) {
    // Shortcuts are added to the text, so an entry that gained a key would no longer equal its
    // bare title in the expected list.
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

TEST_F(MainMenuTest, OneFlatListWhoseEntriesRunTheirActions) {
    // The lambdas capture these two by reference: entries append to ran, and flipping paused later
    // changes what the menu reads.
    std::vector<std::string> ran;
    bool paused = false;
    const auto menu = MainMenu::make(MainMenu::Actions{
        .showHistory = [&] { ran.push_back("history"); },
        .togglePause = [&] { ran.push_back("pause"); },
        .isPaused = [&] { return paused; },
        .showSettings = [&] { ran.push_back("settings"); },
        .quit = [&] { ran.push_back("quit"); },
    });
    // No submenus, and no keys: none would work from the tray.
    EXPECT_EQ(lines(*menu), (std::vector<std::string>{"Clipboard History", "Pause History", "-", "Settings\u2026",
                                                      "About Ostrel", "-", "Quit Ostrel"}));
    for (const QAction* action : menu->actions()) EXPECT_EQ(action->menu(), nullptr);

    // The about entry is left out because it has no callback here and would open a box. The rest
    // run in menu order, so ran also proves that no entry is wired to another's action.
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->text() != QStringLiteral("About Ostrel")) action->trigger();
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"history", "pause", "settings", "quit"}));

    // Changing the flag alone tells the menu nothing; the pause entry's text is renewed on
    // aboutToShow, emitted here by hand in place of really opening the menu. Index 1 is the pause
    // entry, after Clipboard History.
    paused = true;
    emit menu->aboutToShow();
    EXPECT_EQ(menu->actions()[1]->text(), "Resume History") << "while paused";
    paused = false;
    emit menu->aboutToShow();
    EXPECT_EQ(menu->actions()[1]->text(), "Pause History");
}

TEST_F(MainMenuTest, TheAboutBoxShowsTheNameTheVersionAndWhatItIsAndHasRoomForItsTitle) {
    // The version is application-wide state, so it is set before the box is made and emptied again
    // at the end for the tests that follow.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    const auto box = AboutBox::make();
    EXPECT_EQ(box->windowTitle(), "About Ostrel");
    const auto* name = box->findChild<QLabel*>(QStringLiteral("name"));
    const auto* description = box->findChild<QLabel*>(QStringLiteral("description"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(name->text(), "Ostrel 1.2.3");
    EXPECT_EQ(description->text(), QString::fromUtf8(AboutBox::description));
    EXPECT_TRUE(description->wordWrap()) << "wrapped, never cut";
    ASSERT_NE(box->findChild<QDialogButtonBox*>(), nullptr);

    // Lays the box out at its preferred size without showing it; the widths compared below mean
    // nothing before that.
    box->adjustSize();
    // The title is measured in the box's own font made bold, as the window manager's font isn't
    // known here. A title 90 pixels wide would need a box of at least 180.
    QFont titleFont = box->font();
    titleFont.setBold(true);
    EXPECT_GE(box->width(), 2 * QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()))
        << "the window manager's title bar has room for the whole title";
    EXPECT_GE(name->width(), name->sizeHint().width()) << "the name and version are not cut";
    QCoreApplication::setApplicationVersion(QString());
}

} // namespace
} // namespace ostrel

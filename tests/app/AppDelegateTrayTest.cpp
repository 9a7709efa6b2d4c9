// The tray icon as the launch sets it up: its context menu, files sent to the program opening the
// status panel, the panel's history and settings rows, the paused look, the converter preview's panel
// and the memory preview's window.
#include "AppDelegateFixture.h"

#include "shell/StatusItem.h"
#include "status/MenuBarIcon.h"

#include <QMenu>
#include <QUrl>

#include <fstream>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

QList<QUrl> twoFiles(const TemporaryDirectory& home) {
    QList<QUrl> urls;
    for (const char* name : {"a.txt", "b.txt"}) {
        std::ofstream(home / name) << name;
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString((home / name).string())));
    }
    return urls;
}

std::size_t picked(ConverterModel& converter) {
    const auto& selection = converter.selection();
    return selection ? selection->files.size() + selection->unsupported.size() : 0;
}

TEST_F(AppDelegateTest, TheLaunchShowsTheTrayIconWithTheMainMenuAsItsContextMenu) {
    launch();
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->shown);
    EXPECT_EQ(tray->icon().cacheKey(), MenuBarIcon::image().cacheKey());
    ASSERT_NE(tray->contextMenu, nullptr);
    QStringList titles;
    for (QAction* action : tray->contextMenu->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Ostrel", "Edit", "Window"}));
    QAction* settingsEntry = nullptr;
    for (QAction* action : tray->contextMenu->actions().front()->menu()->actions()) {
        if (action->text() == QStringLiteral("Settings…")) settingsEntry = action;
    }
    ASSERT_NE(settingsEntry, nullptr);
    events.clear();
    settingsEntry->trigger();
    EXPECT_EQ(events, std::vector<std::string>{"settings shown"});

    tray->click();
    ASSERT_NE(delegate.memoryPanel(), nullptr);
    EXPECT_TRUE(delegate.memoryPanel()->isShown());
    EXPECT_TRUE(delegate.memory()->isSampling());
    tray->click();
    EXPECT_FALSE(delegate.memoryPanel()->isShown());
}

TEST_F(AppDelegateTest, FilesSentToTheProgramArePickedAndOpenTheStatusPanel) {
    launch();
    delegate.convertFiles({});
    EXPECT_FALSE(delegate.memoryPanel()->isShown()) << "no files, nothing opens";
    delegate.convertFiles(twoFiles(home));
    EXPECT_TRUE(delegate.memoryPanel()->isShown());
    ASSERT_TRUE(settle([&] { return picked(delegate.converter()) == 2; }));
}

TEST_F(AppDelegateTest, FilesSentBeforeTheLaunchHasEndedOpenTheStatusPanelAsItEnds) {
    delegate.convertFiles(twoFiles(home));
    EXPECT_EQ(delegate.memoryPanel(), nullptr);
    launch();
    ASSERT_NE(delegate.memoryPanel(), nullptr);
    EXPECT_TRUE(delegate.memoryPanel()->isShown());
    ASSERT_TRUE(settle([&] { return picked(delegate.converter()) == 2; }));
}

TEST_F(AppDelegateTest, TheHistoryRowClosesTheStatusPanelAndThenOpensTheHistoryPanel) {
    launch();
    for (const bool historyOpen : {false, true}) {
        tray->click();
        ASSERT_TRUE(delegate.memoryPanel()->isShown());
        statusHost.showHistory();
        EXPECT_FALSE(delegate.memoryPanel()->isShown());
        EXPECT_EQ(panel->isOpen(), historyOpen) << "in the next turn";
        scheduler.runDue();
        EXPECT_TRUE(panel->isOpen()) << "never closed by the row";
    }
    tray->click();
    events.clear();
    statusHost.showSettings();
    EXPECT_FALSE(delegate.memoryPanel()->isShown());
    EXPECT_EQ(events, std::vector<std::string>{"settings shown"});
}

TEST_F(AppDelegateTest, PausingTheHistoryDimsTheTrayIconAndResumingUndimsIt) {
    preferences.setPaused(true);
    launch();
    EXPECT_EQ(tray->icon().cacheKey(), MenuBarIcon::dimmed(false).cacheKey()) << "paused at launch";
    delegate.togglePause();
    scheduler.runDue();
    EXPECT_EQ(tray->icon().cacheKey(), MenuBarIcon::image().cacheKey());
    delegate.togglePause();
    scheduler.runDue();
    EXPECT_EQ(tray->icon().cacheKey(), MenuBarIcon::dimmed(false).cacheKey());
}

class AppDelegateConverterPreviewTest : public AppDelegateTest {
protected:
    AppDelegateConverterPreviewTest() : AppDelegateTest(Seed{}, PreviewOptions{.converter = true}) {}
};

TEST_F(AppDelegateConverterPreviewTest, ThePanelOpensAloneAndSaysEachTimeItCloses) {
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.memoryPanel(), nullptr);
    EXPECT_TRUE(delegate.memoryPanel()->isShown());
    EXPECT_EQ(tray, nullptr) << "no tray icon";
    EXPECT_TRUE(delegate.memory()->isSampling());
    EXPECT_TRUE(previewLines.empty());
    for (int i = 0; i < 2; ++i) {
        delegate.memoryPanel()->close();
        scheduler.runAllBackgroundWork();
        const int passes = memoryReadings.processReads;
        scheduler.advance(MemoryModel::samplingInterval * 2);
        scheduler.runAllBackgroundWork();
        EXPECT_TRUE(delegate.memory()->isSampling()) << "the list keeps refreshing";
        EXPECT_EQ(memoryReadings.processReads, passes + 2) << "a pass at each tick while the panel is closed";
        delegate.memoryPanel()->show(std::nullopt);
    }
    EXPECT_EQ(previewLines, (std::vector<std::string>{"panel closed, flushed", "panel closed, flushed"}));
}

class AppDelegateMemoryPreviewTest : public AppDelegateTest {
protected:
    AppDelegateMemoryPreviewTest() : AppDelegateTest(Seed{}, PreviewOptions{.memory = true}) {}
};

TEST_F(AppDelegateMemoryPreviewTest, TheMemoryShowsInAPlainWindowWhoseSamplingTheStatusPanelStops) {
    launch();
    QWidget* window = delegate.previewWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ostrel Memory"));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint)) << "the user cannot close it";
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(delegate.memory()->isSampling());
    tray->click();
    tray->click();
    EXPECT_FALSE(delegate.memory()->isSampling()) << "closing the status panel stops it for the whole model";
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace ostrel::test

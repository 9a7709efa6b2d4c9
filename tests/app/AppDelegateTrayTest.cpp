// The tray icon as the launch sets it up: its context menu, files sent to the program opening the
// status panel, the panel's history and settings rows, the paused look, the converter preview's panel
// and the memory preview's window.
#include "AppDelegateFixture.h"

#include "shell/StatusItem.h"
#include "status/MenuBarIcon.h"
#include "status/StatusPanel.h"

#include <QMenu>
#include <QUrl>

#include <fstream>
#include <initializer_list>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Files of these names in `home`, each holding its name, as the URLs a file manager sends.
QList<QUrl> filesNamed(const TemporaryDirectory& home, std::initializer_list<const char*> names) {
    QList<QUrl> urls;
    for (const char* name : names) {
        // The stream is a temporary that closes at the end of the statement, so the contents are
        // on disk before the URL is handed on.
        std::ofstream(home / name) << name;
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString((home / name).string())));
    }
    return urls;
}

// Two text files for tests in which just the number of files counts, not whether they can be
// converted.
QList<QUrl> twoFiles(const TemporaryDirectory& home) { return filesNamed(home, {"a.txt", "b.txt"}); }

// How many files the converter has been given, once it has read them in the background.
std::size_t picked(ManualScheduler& scheduler, ConverterModel& converter) {
    scheduler.runAllBackgroundWork();
    const auto& selection = converter.selection();
    // Unsupported files are counted too, so a file that no conversion takes still shows as picked.
    // Without a selection the answer is 0, which lets settle() ask again until the files have been
    // read.
    return selection ? selection->files.size() + selection->unsupported.size() : 0;
}

// Finds a menu entry by its exact text, or gives nullptr. The pause entry changes its text with
// the state, so a caller that needs it again keeps the pointer instead of searching anew.
QAction* entry(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) return action;
    }
    return nullptr;
}

TEST_F(AppDelegateTest, TheLaunchShowsTheTrayIconWithTheMainMenuAsItsContextMenu) {
    launch();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->shows, 1);
    // QIcons built separately have different cache keys, so this comparison relies on inInk()
    // giving back the same icon for equal arguments.
    EXPECT_EQ(tray->icon().cacheKey(), MenuBarIcon::inInk(false, false, Qt::black).cacheKey()) << "on a light tray";
    ASSERT_NE(tray->contextMenu, nullptr);
    QMenu& menu = *tray->contextMenu;

    QAction* history = entry(menu, QStringLiteral("Clipboard History"));
    ASSERT_NE(history, nullptr);
    history->trigger();
    // The scheduler is driven by hand: work put off to the next turn of the event loop runs when
    // runDue() is called.
    scheduler.runDue();
    EXPECT_TRUE(panel->isOpen()) << "Clipboard History opens the history panel";

    QAction* pause = entry(menu, QStringLiteral("Pause History"));
    ASSERT_NE(pause, nullptr);
    pause->trigger();
    EXPECT_TRUE(preferences.isPaused());
    // No real menu opens here, so the signal is sent by hand. The entry's text is brought up to
    // date on this signal, not when the preference changes.
    emit menu.aboutToShow();
    EXPECT_EQ(pause->text(), QStringLiteral("Resume History")) << "as the menu opens again";
    pause->trigger();
    EXPECT_FALSE(preferences.isPaused());

    QAction* settingsEntry = entry(menu, QStringLiteral("Settings…"));
    ASSERT_NE(settingsEntry, nullptr);
    // The whole list is compared below, so events left by the steps above must go first.
    events.clear();
    settingsEntry->trigger();
    EXPECT_EQ(events, std::vector<std::string>{"settings shown"});

    // A click toggles the panel. The first opens it and starts the memory sampling, the second
    // closes it again.
    tray->click();
    ASSERT_NE(delegate.memoryPanel(), nullptr);
    EXPECT_TRUE(delegate.memoryPanel()->isShown());
    EXPECT_TRUE(delegate.memory()->isSampling());
    tray->click();
    EXPECT_FALSE(delegate.memoryPanel()->isShown());
}

TEST_F(AppDelegateTest, FilesDraggedOverTheIconOpenTheStatusPanelAndTheirDropGoesToTheConverter) {
    launch();
    tray->onDragEnter();
    ASSERT_TRUE(delegate.memoryPanel()->isShown()) << "opened as the drag enters";
    // Opening the panel for a hovering drag does not count as reaching the converter; the drop
    // does, which takes the count from 0 to 1.
    EXPECT_EQ(delegate.memoryPanel()->dragsReached(), 0);
    tray->onDrop(twoFiles(home));
    EXPECT_TRUE(delegate.memoryPanel()->isShown());
    EXPECT_EQ(delegate.memoryPanel()->dragsReached(), 1) << "a drag that reached the converter";
    ASSERT_TRUE(settle([&] { return picked(scheduler, delegate.converter()) == 2; }));

    // Dropped without a hover first (the panel was closed meanwhile): the drop opens it.
    delegate.memoryPanel()->close();
    tray->onDrop(twoFiles(home));
    EXPECT_TRUE(delegate.memoryPanel()->isShown());
}

TEST_F(AppDelegateTest, WithoutATrayTheLaunchSaysWhereTheHistoryAndTheConverterAre) {
    // Has to be set before launch(), where the tray icon is made. After that the icon's own hosted
    // flag decides, as the next test uses it.
    trayHosted = false;
    launch();
    EXPECT_TRUE(notifier.shown.empty()) << "a tray may still come up at login";
    scheduler.advance(AppDelegate::trayHostWait);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first, "Ostrel is running without a tray icon");
    EXPECT_TRUE(notifier.shown[0].second.contains("Press Ctrl three times to open the clipboard history."))
        << notifier.shown[0].second.toStdString();
    EXPECT_TRUE(notifier.shown[0].second.contains("\u201Costrel FILE\u201D")) << notifier.shown[0].second.toStdString();
    // Still the one show from the launch: with no tray by the end of the wait, the user gets the
    // notification and the icon is not shown again.
    EXPECT_EQ(tray->shows, 1);
}

TEST_F(AppDelegateTest, ATrayThatComesUpJustAfterTheLaunchGetsTheIcon) {
    trayHosted = false;
    launch();
    tray->hosted = true;
    // The tray is looked for again once the wait is over. Since one has come in the meantime, the
    // icon is shown a second time and the notification is left out.
    scheduler.advance(AppDelegate::trayHostWait);
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_EQ(tray->shows, 2) << "shown again, to the tray that has come";
}

TEST_F(AppDelegateTest, FilesSentToTheProgramArePickedAndOpenTheStatusPanel) {
    launch();
    delegate.convertFiles({});
    EXPECT_FALSE(delegate.memoryPanel()->isShown()) << "no files, nothing opens";
    delegate.convertFiles(twoFiles(home));
    EXPECT_TRUE(delegate.memoryPanel()->isShown());
    ASSERT_TRUE(settle([&] { return picked(scheduler, delegate.converter()) == 2; }));
}

TEST_F(AppDelegateTest, FilesSentWhileAConversionRunsAreRefusedAndTheRunStaysOnScreen) {
    launch();
    ConverterModel& converter = delegate.converter();
    const QList<QUrl> pictures = filesNamed(home, {"a.jpg", "b.jpg"});
    // convertFiles() returns the reason for a refusal, if there is one. An empty result therefore
    // means that the files were taken.
    EXPECT_FALSE(delegate.convertFiles(pictures));
    // The pictures must have been read before run(), so that the conversion has a selection to
    // work on.
    ASSERT_TRUE(settle([&] { return picked(scheduler, converter) == 2; }));
    // A conversion that no converter of this test performs: it runs until the background work is let
    // through. Closing the panel leaves it under way.
    converter.run(ConversionOffer(Conversion::convert(ImageFormat::png), OfferGroup::eachTo, "PNG"));
    ASSERT_TRUE(converter.phase().is<ConverterPhase::Working>());
    delegate.memoryPanel()->close();
    ASSERT_TRUE(converter.phase().is<ConverterPhase::Working>());

    // No file c.txt is ever written. The refusal here and the acceptance at the end depend on the
    // converter's phase, not on whether the file exists.
    const QList<QUrl> other{QUrl::fromLocalFile(QString::fromStdString((home / "c.txt").string()))};
    // The baseline for the count below: the one notification found there comes from the refusal.
    EXPECT_TRUE(notifier.shown.empty());
    const auto refused = delegate.convertFiles(other);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains(QStringLiteral("converting other files")));
    // The sender (a file manager's Open With) may show nothing of the refusal: a notification says it.
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first, "Ostrel is busy converting other files");
    EXPECT_TRUE(notifier.shown[0].second.startsWith(QStringLiteral("\u201Cc.txt\u201D was not taken. Send it again when")))
        << notifier.shown[0].second.toStdString();
    EXPECT_TRUE(converter.phase().is<ConverterPhase::Working>());
    EXPECT_EQ(converter.selection()->files.size(), 2u) << "the run's files are still the selection";
    // The panel was closed above, so the refused request is what opened it again. The user then
    // sees the run that stands in the way.
    EXPECT_TRUE(delegate.memoryPanel()->isShown()) << "the panel shows the run";

    // Lets the held conversion go through. Reaching Finished is what makes the converter take
    // files again.
    scheduler.runAllBackgroundWork();
    EXPECT_TRUE(converter.phase().is<ConverterPhase::Finished>());
    EXPECT_FALSE(delegate.convertFiles(other)) << "taken once the run has ended";
    EXPECT_EQ(notifier.shown.size(), 1u) << "nothing is said of files that are taken";
}

TEST_F(AppDelegateTest, FilesSentInMixedKindsAreNotToldToBeDropped) {
    launch();
    const QList<QUrl> urls = filesNamed(home, {"photo.png", "clip.mp4"});
    delegate.convertFiles(urls);
    // The background work is run at each check, because the search for offers can start only after
    // the files have been read; a single run might stop between the two.
    ASSERT_TRUE(settle([&] {
        scheduler.runAllBackgroundWork();  // the offer search
        return delegate.converter().phase().is<ConverterPhase::Message>();
    }));
    EXPECT_EQ(delegate.converter().phase().as<ConverterPhase::Message>()->text,
              "These can't be converted together: one kind of file at a time.");
}

TEST_F(AppDelegateTest, ClosingTheStatusPanelClearsTheConvertersMessageAndStopsTheMemoryList) {
    launch();
    const QList<QUrl> urls = filesNamed(home, {"photo.png", "clip.mp4"});
    ConverterModel& converter = delegate.converter();
    // The same files are sent twice, to show that closing the panel leaves nothing behind that
    // would keep the second opening from reading them, giving the message or sampling memory.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        delegate.convertFiles(urls);
        ASSERT_TRUE(delegate.memoryPanel()->isShown());
        ASSERT_TRUE(settle([&] {
            scheduler.runAllBackgroundWork();
            return converter.phase().is<ConverterPhase::Message>();
        }));
        EXPECT_TRUE(delegate.memory()->isSampling());
        delegate.memoryPanel()->close();  // as Escape closes it
        EXPECT_EQ(converter.phase(), ConverterPhase(ConverterPhase::Idle{})) << "the panel opens anew on the drop zone";
        EXPECT_FALSE(delegate.memory()->isSampling());
    }
}

TEST_F(AppDelegateTest, FilesSentBeforeTheLaunchHasEndedOpenTheStatusPanelOnceTheIconIsInTheTray) {
    // The icon exists but has no place on screen yet, so there is nothing to put the panel under.
    trayPlaced = false;
    // Sent before the launch, when there is no panel. The delegate has to keep the files and its
    // wish to open the panel until the icon is placed.
    delegate.convertFiles(twoFiles(home));
    EXPECT_EQ(delegate.memoryPanel(), nullptr);
    launch();
    ASSERT_NE(delegate.memoryPanel(), nullptr);
    EXPECT_FALSE(delegate.memoryPanel()->isShown()) << "the icon is not where it will show yet";
    tray->takeIn(QRect(500, 2, 24, 24));
    EXPECT_TRUE(delegate.memoryPanel()->isShown());
    // The icon begins at x 500 and is 24 wide, so its middle is 500 + 12 = 512. A left edge at 512
    // - 170 = 342 leaves 170 of the panel on that side of the middle.
    EXPECT_EQ(delegate.memoryPanel()->panel().geometry().x(), 512 - 170) << "centred under the icon";
    ASSERT_TRUE(settle([&] { return picked(scheduler, delegate.converter()) == 2; }));
}

TEST_F(AppDelegateTest, TheHistoryRowClosesTheStatusPanelAndThenOpensTheHistoryPanel) {
    launch();
    // In the first pass the history panel is closed when the row is used. In the second it is
    // still open from the first, and a row that merely toggled it would close it.
    for (const bool historyOpen : {false, true}) {
        tray->click();
        ASSERT_TRUE(delegate.memoryPanel()->isShown());
        // The status panel closes within this call, while the history panel opens a turn later,
        // which is why its state is checked both before and after runDue().
        statusHost.showHistory();
        EXPECT_FALSE(delegate.memoryPanel()->isShown());
        EXPECT_EQ(panel->isOpen(), historyOpen) << "in the next turn";
        scheduler.runDue();
        EXPECT_TRUE(panel->isOpen()) << "never closed by the row";
    }
    tray->click();
    events.clear();
    // Unlike the history row, this one acts at once: the settings are shown without another turn
    // of the scheduler.
    statusHost.showSettings();
    EXPECT_FALSE(delegate.memoryPanel()->isShown());
    EXPECT_EQ(events, std::vector<std::string>{"settings shown"});
}

TEST_F(AppDelegateTest, PausingTheHistoryDimsTheTrayIconAndResumingUndimsIt) {
    preferences.setPaused(true);
    launch();
    // The ink is taken from the status item, so the test holds whatever colour the tray calls for.
    // The second argument of inInk() is the paused look.
    const QColor ink = delegate.statusItem()->ink();
    EXPECT_EQ(tray->icon().cacheKey(), MenuBarIcon::inInk(false, true, ink).cacheKey()) << "paused at launch";
    delegate.togglePause();
    // The icon follows the preference in a later turn, so the due work is run before looking at
    // it.
    scheduler.runDue();
    EXPECT_EQ(tray->icon().cacheKey(), MenuBarIcon::inInk(false, false, ink).cacheKey());
    delegate.togglePause();
    scheduler.runDue();
    EXPECT_EQ(tray->icon().cacheKey(), MenuBarIcon::inInk(false, true, ink).cacheKey());
}

class AppDelegateConverterPreviewTest : public AppDelegateTest {
protected:
    // The options go through the base constructor because the delegate is a member of the fixture
    // and already exists when the body of a test runs.
    AppDelegateConverterPreviewTest() : AppDelegateTest(Seed{}, PreviewOptions{.converter = true}) {}
};

TEST_F(AppDelegateConverterPreviewTest, ThePanelOpensAloneAndSaysEachTimeItCloses) {
    // The panel is there as soon as this returns, so nothing is waited for.
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.memoryPanel(), nullptr);
    EXPECT_TRUE(delegate.memoryPanel()->isShown());
    EXPECT_EQ(tray, nullptr) << "no tray icon";
    EXPECT_TRUE(delegate.memory()->isSampling());
    EXPECT_TRUE(previewLines.empty());
    for (int i = 0; i < 2; ++i) {
        delegate.memoryPanel()->close();
        // Finishes the passes already under way, so that the count taken next is a firm baseline.
        // Advancing by two intervals then gives two ticks and two more reads.
        scheduler.runAllBackgroundWork();
        const int passes = memoryReadings.processReads;
        scheduler.advance(MemoryModel::samplingInterval * 2);
        scheduler.runAllBackgroundWork();
        EXPECT_TRUE(delegate.memory()->isSampling()) << "the list keeps refreshing";
        EXPECT_EQ(memoryReadings.processReads, passes + 2) << "a pass at each tick while the panel is closed";
        // Opened again so that the next round has a panel to close. The last round leaves it open,
        // which is why two rounds give exactly two lines.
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
    // The first click opens the status panel and the second closes it. The preview window and the
    // panel share one memory model, so closing the panel stops the sampling for the window as
    // well.
    tray->click();
    tray->click();
    EXPECT_FALSE(delegate.memory()->isSampling()) << "closing the status panel stops it for the whole model";
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace ostrel::test

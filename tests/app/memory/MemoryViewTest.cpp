// The memory view offscreen: what it shows of the models and the preferences, and what its rows,
// button, command rows and drops do.
#include "MemoryViewWorld.h"

#include "converter/ConverterView.h"
#include "memory/AppRow.h"
#include "memory/CommandRow.h"
#include "memory/MemoryBadges.h"
#include "memory/Spinner.h"
#include "panel/preview/ElidedLabel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

template <typename Widget>
Widget* named(const QWidget& parent, const char* name) {
    auto* widget = parent.findChild<Widget*>(QString::fromLatin1(name));
    // ASSERT_NE works only in functions that return void, so a missing widget is recorded here and
    // the null is still returned. A test that uses the result directly then crashes right after
    // this message.
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Visibility is judged relative to the parent, so the answer does not depend on the parent being
// on screen itself. A null widget counts as not shown.
bool shownIn(const QWidget& parent, const QWidget* widget) { return widget != nullptr && widget->isVisibleTo(&parent); }

// Sends the enter or leave event straight to the widget, without moving a real pointer. The widget
// stays hovered until a leave is sent, and several widgets can be hovered at once.
void hover(QWidget& widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &leave);
    }
}

// QAbstractButton::click() silently does nothing on a disabled button, so that case is made a
// failure. The assertions leave only this helper: the calling test carries on.
void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();
}

class MemoryViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The default locale belongs to the whole process. The expected figures are written for US
        // English, and TearDown sets the C locale so that this choice does not leak into later
        // tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        world.view->show();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Returns the first row with that title, or null after recording a failure. Look a row up
    // again after anything that may rebuild the list.
    AppRow* rowNamed(const QString& label) {
        for (AppRow* row : world.view->appRows()) {
            if (named<preview::ElidedLabel>(*row, "appTitle")->text() == label) return row;
        }
        ADD_FAILURE() << "no row " << label.toStdString();
        return nullptr;
    }

    // GoogleTest makes a new fixture object for each test, so no readings, preferences or counters
    // carry over.
    MemoryViewWorld world;
};

TEST_F(MemoryViewTest, TheSummaryShowsPressureAndSwap) {
    auto& view = *world.view;
    EXPECT_EQ(named<QLabel>(view, "swapText")->text(), "0 MB of 2.0 GB");
    EXPECT_EQ(named<SwapBar>(view, "swapBar")->fillWidth(), 4) << "the least fill shows that there is swap";
    EXPECT_EQ(named<PressureBadge>(view, "pressureBadge")->text(), "Pressure normal");

    world.readings.swapUsage = {512 * MiB, 2048 * MiB};
    world.readings.level = MemoryPressure::critical;
    world.pass();
    EXPECT_EQ(named<QLabel>(view, "swapText")->text(), "512 MB of 2.0 GB");
    EXPECT_EQ(named<PressureBadge>(view, "pressureBadge")->text(), "Pressure critical");
    const auto* bar = named<SwapBar>(view, "swapBar");
    // 512 of 2,048 MiB is a quarter. The bar's own width is used because the layout decides it.
    EXPECT_NEAR(bar->fillWidth(), bar->width() / 4.0, 0.01);
}

// Covers the list's two states in both directions: waiting with a spinner and no header, then rows
// with a header, then waiting again once sampling stops.
TEST_F(MemoryViewTest, TheListWaitsWithASpinnerUntilTheFirstPassThenShowsTheRowsInOrder) {
    auto& view = *world.view;
    EXPECT_TRUE(shownIn(view, named<Spinner>(view, "rowsSpinner")));
    EXPECT_FALSE(shownIn(view, named<QWidget>(view, "listHeader")));
    EXPECT_GE(named<QWidget>(view, "rowsWaiting")->height(), MemoryView::waitingHeight);

    world.fillTypicalTable();
    world.pass();
    EXPECT_FALSE(shownIn(view, named<Spinner>(view, "rowsSpinner")));
    EXPECT_TRUE(shownIn(view, named<QWidget>(view, "listHeader")));
    QStringList labels, figures;
    for (AppRow* row : view.appRows()) {
        labels << named<preview::ElidedLabel>(*row, "appTitle")->text();
        figures << named<QLabel>(*row, "outOfRAM")->text();
    }
    // Rows are ordered by their figure, largest first. Both lists are gathered in display order,
    // so the label and the figure at the same index belong together.
    EXPECT_EQ(labels, (QStringList{"Editor", "Mail", "manage.py runserver", "indexer"}));
    EXPECT_EQ(figures, (QStringList{"900 MB", "500 MB", "300 MB", "120 MB"}));
    // The running application has its icon; the process shows the terminal symbol.
    EXPECT_NE(world.icons.applicationRequests, std::vector<std::string>{});

    // Closing empties the rows: the spinner comes back.
    world.model->stopSampling();
    EXPECT_TRUE(shownIn(view, named<Spinner>(view, "rowsSpinner")));
    EXPECT_TRUE(view.appRows().empty());
}

TEST_F(MemoryViewTest, WithoutSwapTheListSaysNothingIsOutOfRAMInsteadOfListingRows) {
    auto& view = *world.view;
    world.readings.swapUsage = {0, 0};
    world.fillTypicalTable();
    // With the resident size equal to the footprint, no sample has any difference between the two.
    // The four rows expected at the end show that such processes are still listed once there is
    // swap.
    for (auto& sample : world.readings.table.samples) sample.resident = sample.footprint;
    world.pass();
    EXPECT_EQ(named<QLabel>(view, "swapText")->text(), "None");
    EXPECT_EQ(named<SwapBar>(view, "swapBar")->fillWidth(), 0);
    EXPECT_TRUE(shownIn(view, named<QLabel>(view, "noSwapText")));
    EXPECT_EQ(named<QLabel>(view, "noSwapText")->text(), "Nothing is out of RAM: this computer has no swap.");
    EXPECT_FALSE(shownIn(view, named<QWidget>(view, "listHeader")));
    EXPECT_FALSE(shownIn(view, named<Spinner>(view, "rowsSpinner")));
    // The row widgets may still exist in this state; what counts is that none of them shows.
    for (const AppRow* row : view.appRows()) EXPECT_FALSE(shownIn(view, row));

    // Swap turned on: the rows come back with the next pass.
    world.readings.swapUsage = {0, 1024 * MiB};
    // Moves the clock to the next regular pass, then runs the work that pass hands to the
    // background. Both steps are needed before the view can show the new readings.
    world.scheduler.advance(MemoryModel::samplingInterval);
    world.scheduler.runAllBackgroundWork();
    EXPECT_FALSE(shownIn(view, named<QLabel>(view, "noSwapText")));
    EXPECT_TRUE(shownIn(view, named<QWidget>(view, "listHeader")));
    EXPECT_EQ(view.appRows().size(), 4u);
}

TEST_F(MemoryViewTest, AConfirmationTooLongForTheRowEndsItsLabelWithAnEllipsis) {
    world.fillTypicalTable();
    // Turns the fourth sample, the indexer, into a program that runs a script. The options before
    // the script are skipped, and its file name without the folder becomes the row's label, long
    // enough to overflow the question.
    world.readings.table.samples[3].path = "/usr/bin/memory-hoarder";
    world.readings.table.samples[3].arguments = {"--threads", "8", "/srv/archive/nightly-rebuild-of-every-index.py"};
    world.pass();
    AppRow* row = rowNamed("nightly-rebuild-of-every-index.py");
    ASSERT_NE(row, nullptr);
    hover(*row, true);
    click(named<QToolButton>(*row, "quitButton"));
    // Lets pending layout and resize events run, so that the question has its final width before
    // its text is read.
    QCoreApplication::processEvents();
    const auto* question = named<QLabel>(*row, "question");
    const QString text = question->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Stop nightly-"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\u2026?"))) << text.toStdString();
    // The text itself must have been shortened to the label's real width, not merely clipped when
    // painted.
    EXPECT_LE(question->fontMetrics().horizontalAdvance(question->text()), question->width());
}

TEST_F(MemoryViewTest, AProcessRowOffersOnlyToStopAndAsksFirst) {
    world.fillTypicalTable();
    world.pass();
    AppRow* row = rowNamed("indexer");
    ASSERT_NE(row, nullptr);
    // These pointers are used to the end of the test, which works because no new pass is run in
    // between.
    auto* relaunch = named<QToolButton>(*row, "relaunchButton");
    auto* quit = named<QToolButton>(*row, "quitButton");
    EXPECT_FALSE(shownIn(*row, quit)) << "buttons only under the pointer";
    hover(*row, true);
    EXPECT_FALSE(shownIn(*row, relaunch));
    ASSERT_TRUE(shownIn(*row, quit));
    EXPECT_EQ(quit->toolTip(), "Stop indexer");

    click(quit);
    EXPECT_EQ(row->confirming(), AppRow::Action::quit);
    EXPECT_EQ(named<QLabel>(*row, "question")->text(), "Stop indexer?");
    EXPECT_EQ(named<QPushButton>(*row, "confirmButton")->text(), "Stop");
    EXPECT_FALSE(shownIn(*row, named<QLabel>(*row, "outOfRAM"))) << "confirming hides the figure";
    hover(*row, false);
    EXPECT_EQ(row->confirming(), AppRow::Action::quit) << "leaving does not end a confirmation";

    click(named<QPushButton>(*row, "cancelButton"));
    EXPECT_EQ(row->confirming(), std::nullopt);
    EXPECT_TRUE(shownIn(*row, named<QLabel>(*row, "outOfRAM")));
    // A stop travels through background work, so the queue is emptied first; otherwise one sent by
    // mistake would go unnoticed.
    world.scheduler.runAllBackgroundWork();
    EXPECT_TRUE(world.applications.stops.empty());

    hover(*row, true);
    click(quit);
    click(named<QPushButton>(*row, "confirmButton"));
    world.scheduler.runAllBackgroundWork();
    ASSERT_EQ(world.applications.stops.size(), 1u);
    EXPECT_EQ(world.applications.stops[0].pid, 40);
    // The request names the process by its id and its start time. The system reuses ids, so the id
    // alone could come to mean another process.
    EXPECT_EQ(world.applications.stops[0].startedAt, world.readings.table.samples[3].startedAt);
    // Stopping a process and quitting an application are separate requests, and a process row must
    // send only the former.
    EXPECT_TRUE(world.applications.quits.empty());
}

TEST_F(MemoryViewTest, ARunningApplicationIsRelaunchedOrQuitAfterConfirmationAndShowsASpinnerWhileItRelaunches) {
    world.fillTypicalTable();
    world.pass();
    AppRow* row = rowNamed("Editor");
    ASSERT_NE(row, nullptr);
    hover(*row, true);
    auto* relaunch = named<QToolButton>(*row, "relaunchButton");
    ASSERT_TRUE(shownIn(*row, relaunch));
    EXPECT_EQ(relaunch->toolTip(), "Relaunch Editor to give back its memory");
    EXPECT_EQ(named<QToolButton>(*row, "quitButton")->toolTip(), "Quit Editor");

    click(named<QToolButton>(*row, "quitButton"));
    EXPECT_EQ(named<QLabel>(*row, "question")->text(), "Quit Editor?");
    click(named<QPushButton>(*row, "confirmButton"));
    world.scheduler.runAllBackgroundWork();
    ASSERT_EQ(world.applications.quits.size(), 1u);
    EXPECT_EQ(world.applications.quits[0].bundle.id, "org.example.Editor");

    // The request is only recorded and the sample table still holds the Editor, so its row is
    // there to be used again. It is looked up afresh in case the list was rebuilt.
    row = rowNamed("Editor");
    hover(*row, true);
    click(named<QToolButton>(*row, "relaunchButton"));
    EXPECT_EQ(named<QLabel>(*row, "question")->text(), "Relaunch Editor?");
    EXPECT_EQ(named<QPushButton>(*row, "confirmButton")->text(), "Relaunch");
    click(named<QPushButton>(*row, "confirmButton"));
    // The background work is deliberately not run here: the relaunch stays under way, and the row
    // can be seen in that state. The process id is marked as soon as the confirmation is clicked.
    EXPECT_EQ(world.model->relaunching(), std::set<std::int32_t>{10});
    row = rowNamed("Editor");
    EXPECT_TRUE(shownIn(*row, named<Spinner>(*row, "")));
    EXPECT_FALSE(shownIn(*row, named<QToolButton>(*row, "quitButton"))) << "no buttons while relaunching";
    EXPECT_FALSE(shownIn(*row, named<QToolButton>(*row, "relaunchButton")));
    AppRow* other = rowNamed("indexer");
    hover(*other, true);
    EXPECT_TRUE(shownIn(*other, named<QToolButton>(*other, "quitButton"))) << "other rows are unaffected";
}

TEST_F(MemoryViewTest, ARowKeepsItsConfirmationAcrossPassesAndLosesItWhenItLeavesTheList) {
    world.fillTypicalTable();
    world.pass();
    AppRow* row = rowNamed("Mail");
    hover(*row, true);
    click(named<QToolButton>(*row, "quitButton"));
    EXPECT_EQ(named<QLabel>(*row, "question")->text(), "Stop Mail?") << "no windows: a background app is stopped";

    // Adding 2,000 MB takes Mail's 500 MB well past the Editor's 900 MB.
    world.readings.table.samples[1].footprint += 2000 * MiB; // Mail goes to the top
    world.scheduler.advance(MemoryModel::samplingInterval);
    world.scheduler.runAllBackgroundWork();
    // Compares the widget itself, not its label: the open confirmation lives in the row, so a row
    // rebuilt on reordering would lose it.
    ASSERT_EQ(world.view->appRows().front(), row) << "the same row, moved";
    EXPECT_EQ(row->confirming(), AppRow::Action::quit);

    // The copy lets Mail return later as exactly the same process. One pass runs without it and
    // one with it again.
    auto samples = world.readings.table.samples;
    world.readings.table.samples.erase(world.readings.table.samples.begin() + 1);
    world.scheduler.advance(MemoryModel::samplingInterval);
    world.scheduler.runAllBackgroundWork();
    world.readings.table.samples = samples;
    world.scheduler.advance(MemoryModel::samplingInterval);
    world.scheduler.runAllBackgroundWork();
    // The earlier pointer must not be used from here on, since its row left the list and may have
    // been deleted.
    AppRow* again = rowNamed("Mail");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->confirming(), std::nullopt) << "a row that comes back starts afresh";
}

TEST_F(MemoryViewTest, TheFreeCacheButtonRunsThePurgeOnceAndShowsItRunning) {
    auto& view = *world.view;
    auto* button = named<QPushButton>(view, "freeCacheButton");
    EXPECT_EQ(named<QLabel>(view, "freeCacheText")->text(), "Free Cached Memory\u2026");
    click(button);
    EXPECT_EQ(world.launcher.started.size(), 1u);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(named<QLabel>(view, "freeCacheText")->text(), "Freeing Cached Memory\u2026");
    // A raw mouse click is sent because click() above insists on an enabled button. The disabled
    // button must swallow it, leaving the count at one.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(world.launcher.started.size(), 1u) << "a second click is impossible";
    // Ends the launched command, which is what makes the button usable again.
    world.launcher.exit();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(named<QLabel>(view, "freeCacheText")->text(), "Free Cached Memory\u2026");
}

TEST_F(MemoryViewTest, TheCommandRowsShowTheHintAndPauseAndCallTheHost) {
    auto& view = *world.view;
    auto& preferences = world.converter.preferences;
    auto* history = named<CommandRow>(view, "historyRow");
    auto* pause = named<CommandRow>(view, "pauseRow");
    // The hint follows each change of the preferences at once, with no pass in between.
    preferences.setOpenMethod(OpenMethod::tripleCommand);
    EXPECT_EQ(history->hint(), "Ctrl Ctrl Ctrl");
    preferences.setOpenMethod(OpenMethod::shortcut);
    preferences.setShortcut(Shortcut{9, Shortcut::command | Shortcut::option, "V"});
    EXPECT_EQ(history->hint(), "Ctrl+Alt+V");
    preferences.setShortcut(std::nullopt);
    EXPECT_EQ(history->hint(), "");
    EXPECT_EQ(named<CommandRow>(view, "settingsRow")->hint(), "Ctrl+,");

    // The starting state is read, not assumed, so the checks hold whichever way the preference is
    // set at first.
    const bool paused = preferences.isPaused();
    EXPECT_EQ(pause->text(), paused ? "Resume History" : "Pause History");
    click(pause);
    EXPECT_EQ(preferences.isPaused(), !paused);
    // The click must reach the settings store too, not just the preference object in memory.
    EXPECT_EQ(world.converter.settings.value(Preferences::Key::isPaused), SettingValue(!paused));
    EXPECT_EQ(pause->text(), paused ? "Pause History" : "Resume History");
    click(pause);
    EXPECT_EQ(preferences.isPaused(), paused);
    preferences.setPaused(true); // elsewhere, as the settings window would
    EXPECT_EQ(pause->text(), "Resume History");

    click(history);
    click(named<CommandRow>(view, "settingsRow"));
    click(named<CommandRow>(view, "quitRow"));
    EXPECT_EQ(world.historyShown, 1);
    EXPECT_EQ(world.settingsShown, 1);
    EXPECT_EQ(world.quits, 1);

    // Under the pointer the whole row, gap included, takes the click; the margins do not.
    hover(*history, true);
    EXPECT_TRUE(history->isHovering());
    QTest::mouseClick(history, Qt::LeftButton, {}, QPoint(history->width() / 2, history->height() / 2));
    // Two pixels from the left edge is the margin, so of these two clicks only the one in the
    // middle counts and the total goes from 1 to 2.
    QTest::mouseClick(history, Qt::LeftButton, {}, QPoint(2, history->height() / 2));
    EXPECT_EQ(world.historyShown, 2);
}

// The settings row's hint is a key that works: Ctrl+, opens the settings wherever the panel's focus is;
// the comma alone, or Ctrl with another key, does not.
TEST_F(MemoryViewTest, TheSettingsRowsKeysOpenTheSettings) {
    auto& view = *world.view;
    view.show();
    view.activateWindow();
    // Key shortcuts fire only in the active window, so the key presses must wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* freeCache = named<QPushButton>(view, "freeCacheButton");
    // Puts the focus on a widget that has nothing to do with the settings, to show that the keys
    // work from elsewhere in the panel.
    freeCache->setFocus();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int opened;
    } presses[] = {
        {Qt::Key_Comma, Qt::NoModifier, 0},
        {Qt::Key_Period, Qt::ControlModifier, 0},
        {Qt::Key_Comma, Qt::ControlModifier, 1},
    };
    for (const auto& press : presses) {
        // The counter keeps running over all presses, so each case compares against its value just
        // before.
        const int before = world.settingsShown;
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &view, press.key,
                        press.modifiers);
        EXPECT_EQ(world.settingsShown - before, press.opened) << press.key << " " << press.modifiers.toInt();
    }
    EXPECT_EQ(named<CommandRow>(view, "settingsRow")->hint(), "Ctrl+,") << "the keys it shows";
    view.hide();
}

// Drags and drops anywhere on the panel go to the converter.
TEST_F(MemoryViewTest, FilesDroppedAnywhereGoToTheConverter) {
    auto& view = *world.view;
    auto& converter = world.converter.model;
    world.converter.images->offerList = {offerTo(ImageFormat::png)};
    QMimeData files;
    files.setUrls(fileURLs({"/p/a.jpg", "/p/b.png"}));
    // A point over the last command row, in the view's coordinates: the drop must work there as
    // well, far from the converter's own area.
    const QPoint overCommands = named<CommandRow>(view, "quitRow")->mapTo(&view, QPoint(20, 10));

    QDragEnterEvent enter(overCommands, Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(converter.isDropTargeted());
    EXPECT_EQ(converter.dragsEntered(), 1);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(converter.isDropTargeted());

    QCoreApplication::sendEvent(&view, &enter);
    QDropEvent drop(overCommands, Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(converter.isDropTargeted());
    // Two enters and one drop make three; the leave does not count.
    EXPECT_EQ(converter.dragsEntered(), 3) << "a drop counts on top of the drag that entered";
    // The dropped files are taken in by background work, and only after it does the converter hold
    // both as its selection.
    world.converter.runBackground();
    EXPECT_TRUE(converter.phase().is<ConverterPhase::Picked>());
    EXPECT_EQ(converter.selection()->files.size(), 2u);

    QMimeData nothing;
    // Announces a list of files but holds none. The enter and the drop still count, taking the
    // total from 3 to 5, yet the drop is refused and the earlier selection stays.
    nothing.setData(QStringLiteral("text/uri-list"), QByteArray());
    QDragEnterEvent enterEmpty(overCommands, Qt::CopyAction, &nothing, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &enterEmpty);
    QDropEvent empty(overCommands, Qt::CopyAction, &nothing, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &empty);
    EXPECT_FALSE(empty.isAccepted());
    EXPECT_EQ(converter.dragsEntered(), 5) << "the drag that entered and the drop";
    EXPECT_TRUE(converter.phase().is<ConverterPhase::Picked>()) << "an empty drop changes nothing";

    QMimeData text;
    // Plain text is no list of files, so the drag is turned down as soon as it enters.
    text.setText(QStringLiteral("words"));
    QDragEnterEvent words(overCommands, Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &words);
    EXPECT_FALSE(words.isAccepted());
}

} // namespace
} // namespace ostrel::test

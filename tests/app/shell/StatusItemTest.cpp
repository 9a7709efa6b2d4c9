// The tray icon's side of the status panel, over a fake tray, the memory model on fake readings and
// the real panel controller on a fake desktop: the icon's look from the pressure and the pause, a
// click that opens and closes the panel with the memory list refreshing exactly while it is open;
// and the converter's file dialog over the panel.
#include "shell/StatusItem.h"

#include "EnsureQtApplication.h"
#include "FakeApplicationControl.h"
#include "FakeDesktopServices.h"
#include "FakeFileThumbnailer.h"
#include "RegistryConversionService.h"
#include "FakeIconSource.h"
#include "FakeMemoryReadings.h"
#include "FakePanelDesktop.h"
#include "FakeProcessLauncher.h"
#include "FakeTrayIcon.h"
#include "ManualScheduler.h"
#include "base/ScopedEnv.h"
#include "TemporaryDirectory.h"
#include "converter/ConverterModel.h"
#include "memory/MemoryModel.h"
#include "registry/ConverterRegistry.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"
#include "shell/ConverterRoad.h"
#include "status/MemoryPanelController.h"
#include "status/MenuBarIcon.h"
#include "status/StatusPanel.h"

#include <QApplication>
#include <QFileDialog>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel::test {
namespace {

// A full HD screen whose top 28 pixels belong to a desktop panel: the visible frame starts at y 28
// and is 1052 high, ending at 1080.
const PanelPlacement::ScreenFrames screen{QRect(0, 0, 1920, 1080), QRect(0, 28, 1920, 1052)};

class StatusItemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureQtApplication<QApplication>("ostrel_app_shell_tests"); }

    // This body runs after all members are built, so the item has already set its first icon by
    // the time the tray gets its place and backdrop.
    StatusItemTest() {
        tray.place = QRect(1000, 2, 24, 24);
        tray.drawnOver.background = QColor(236, 236, 236); // a light tray
        content->setFixedSize(340, 400);
    }

    // The pressure as the memory model reports it after a refresh.
    void report(MemoryPressure pressure) { memory.onPressureChange(pressure); }

    // Members are built in this order and destroyed in reverse. The model, the controller and the
    // item hold on to what stands above them, so item has to stay last.
    FakeTrayIcon tray;
    FakeMemoryReadings readings;
    FakeApplicationControl applications;
    FakeProcessLauncher launcher;
    MemorySettingsStore settings;
    ManualScheduler scheduler;
    MemoryModel memory{MemoryServices{readings, applications, launcher, scheduler, settings}};
    FakePanelDesktop desktop;
    QWidget* content = new QWidget;
    // The layout is asked for through a callback; this one answers with the single screen above,
    // whatever the machine running the test has.
    MemoryPanelController panel{content, desktop, scheduler,
                                [] { return PanelPlacement::ScreenLayout{{screen}, screen}; }};
    // Counts the item's callback, which is expected once for each opening of the panel.
    int permissionReads = 0;
    StatusItem item{tray, memory, panel, [this] { ++permissionReads; }};
};

enum class Step { normal, warning, critical, pause, resume };

// What the tray must show after a step. iconsSet is the running total of icons handed to the tray,
// so a step that changes nothing visible repeats the previous number.
struct IconCase {
    Step step;
    bool dot;
    bool dimmed;
    std::size_t iconsSet;
};

TEST_F(StatusItemTest, TheIconShowsTheDotAboveNormalPressureAndIsDimmedWhilePaused) {
    ASSERT_EQ(tray.icons.size(), 1u) << "shown at once";
    // Equal cache keys mean the same shared image data, not merely equal pixels, so these
    // comparisons rely on inInk giving back the same icon for the same arguments.
    EXPECT_EQ(tray.icon().cacheKey(), MenuBarIcon::inInk(false, false, Qt::black).cacheKey());
    // The steps build on each other, so their order matters. Warning to critical keeps the total
    // at 2, as both show the dot. While paused, the pressure still moves the dot: normal removes
    // it (4) and warning brings it back (5), both dimmed.
    const std::vector<IconCase> steps{
        {Step::normal, false, false, 1}, // reported again, unchanged: the tray is not touched
        {Step::warning, true, false, 2},
        {Step::critical, true, false, 2},
        {Step::pause, true, true, 3},
        {Step::normal, false, true, 4},
        {Step::warning, true, true, 5},
        {Step::resume, true, false, 6},
        {Step::normal, false, false, 7},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        switch (steps[i].step) {
        case Step::normal: report(MemoryPressure::normal); break;
        case Step::warning: report(MemoryPressure::warning); break;
        case Step::critical: report(MemoryPressure::critical); break;
        case Step::pause: item.updatePausedLook(true); break;
        case Step::resume: item.updatePausedLook(false); break;
        }
        EXPECT_EQ(tray.icon().cacheKey(), MenuBarIcon::inInk(steps[i].dot, steps[i].dimmed, Qt::black).cacheKey())
            << "step " << i;
        EXPECT_EQ(tray.icons.size(), steps[i].iconsSet) << "step " << i;
    }
    // The loop ended at normal, so this report brings the dot back, and the tooltip must follow
    // with the text for raised pressure.
    report(MemoryPressure::critical);
    EXPECT_EQ(tray.toolTip, MenuBarIcon::accessibleName(true));
}

TEST_F(StatusItemTest, AClickOpensThePanelUnderTheIconAndTheNextClosesIt) {
    tray.click();
    ASSERT_TRUE(panel.isShown());
    // The icon's centre is 1000 + 12 = 1012, and half the panel's 340 is 170, so the left edge is
    // 842. The icon ends at y 26 and the panel starts 4 below it.
    EXPECT_EQ(panel.panel().geometry(), QRect(842, 30, 340, 400)) << "centred under the icon";
    EXPECT_TRUE(memory.isSampling());
    EXPECT_EQ(permissionReads, 1);

    tray.click();
    EXPECT_FALSE(panel.isShown());
    EXPECT_FALSE(memory.isSampling()) << "the list stops refreshing when the panel closes";

    tray.click();
    EXPECT_TRUE(panel.isShown());
    EXPECT_TRUE(memory.isSampling()) << "and starts again as it opens";
    EXPECT_EQ(permissionReads, 2);
    // Unlike a click, this call only opens: on a shown panel it neither closes it nor runs the
    // callback again.
    item.openMemoryPanel();
    EXPECT_EQ(permissionReads, 2) << "an open panel is left as it is";

    // Closing goes straight to the controller here, past the item, and sampling must stop all the
    // same.
    panel.close(); // Escape, a press elsewhere or a row's command
    EXPECT_FALSE(memory.isSampling());
}

TEST_F(StatusItemTest, WithoutTheIconsPlaceThePanelOpensUnderThePointer) {
    // With no rectangle from the tray, the pointer takes the icon's part: 960 - 170 = 790 for the
    // left edge.
    tray.place.reset();
    desktop.pointerAt = QPoint(960, 10); // on a top panel
    tray.click();
    ASSERT_TRUE(panel.isShown());
    EXPECT_EQ(panel.panel().geometry(), QRect(790, 32, 340, 400));
}

// Files that come with the launch: the tray has not taken the icon in yet, and its rectangle is not
// where the icon will show.
TEST_F(StatusItemTest, ThePanelAskedForBeforeTheIconIsPlacedOpensUnderItOnceItIs) {
    // The rectangle is set but placed is false, so the item must go by the flag and hold the
    // request back.
    tray.placed = false;
    tray.place = QRect(0, 0, 22, 22);
    item.openMemoryPanel();
    EXPECT_FALSE(panel.isShown()) << "not at the icon's first rectangle";
    EXPECT_FALSE(memory.isSampling());
    // Stands for the tray taking the icon in, which is what releases the waiting request.
    tray.takeIn(QRect(1897, 1, 22, 22));
    ASSERT_TRUE(panel.isShown());
    // Centred under the icon, the panel would start at 1897 + 11 - 170 = 1738 and run to 2078,
    // past the screen's 1920. It is moved left to end 8 pixels short of the edge, at x 1572.
    EXPECT_EQ(panel.panel().geometry(), QRect(1920 - 340 - 8, 28, 340, 400)) << "under the icon, on the visible frame";
    EXPECT_TRUE(memory.isSampling());
    // The request is used up by the first placing: a second one must not reopen a panel that was
    // closed since.
    panel.close();
    tray.takeIn(QRect(1897, 1, 22, 22));
    EXPECT_FALSE(panel.isShown()) << "opened once";
}

TEST_F(StatusItemTest, TheInkStandsOutOnTheTraysBackdrop) {
    // The desktop's preference contradicts the background in two cases, to show that the
    // background wins. Fields left out of a backdrop are unknown to the item.
    const struct {
        const char* what;
        TrayBackdrop backdrop;
        QColor ink;
    } cases[] = {
        {"the tray's own colour for icons", {.foreground = QColor(200, 30, 30), .background = QColor(Qt::black)},
         QColor(200, 30, 30)},
        {"a dark tray", {.background = QColor(30, 30, 32), .darkDesktop = false}, QColor(Qt::white)},
        {"a light tray", {.background = QColor(236, 236, 236), .darkDesktop = true}, QColor(Qt::black)},
        {"a tray of middle grey", {.background = QColor(128, 128, 128)}, QColor(Qt::black)},
        {"a dark desktop, the tray unknown", {.darkDesktop = true}, QColor(Qt::white)},
        {"a light desktop, the tray unknown", {.darkDesktop = false}, QColor(Qt::black)},
    };
    for (const auto& c : cases) {
        // The tray tells of a change; the next opening reads the backdrop afresh too.
        tray.drawnOver = c.backdrop;
        // Setting the fake's field alone tells the item nothing; this callback makes it read the
        // backdrop and redraw.
        tray.onBackdropChanged();
        EXPECT_EQ(item.ink(), c.ink) << c.what;
        EXPECT_EQ(tray.icon().cacheKey(), MenuBarIcon::inInk(false, false, c.ink).cacheKey()) << c.what;
    }
    // No change is announced this time, so only the click can bring in the new backdrop.
    tray.drawnOver = {.background = QColor(20, 20, 20)};
    tray.click();
    EXPECT_EQ(item.ink(), QColor(Qt::white)) << "read again as the panel opens";
}

// Inherits the whole status item fixture, so the converter shares its panel, scheduler and
// settings, which are built before the members below.
class ConverterRoadTest : public StatusItemTest {
protected:
    ConverterRoadTest() { wireConverter(converter, panel); }

    // The dialog is looked up by object name among the panel's descendants; null means none is
    // there.
    QFileDialog* dialog() const { return panel.panel().findChild<QFileDialog*>("convertFilesDialog"); }

    TemporaryDirectory home;
    Preferences preferences{settings, home / "Downloads"};
    // An empty table: these tests need no converter that really converts.
    ConverterRegistry converters{ConverterRegistry::Table{}};
    FakeIconSource icons;
    FakeFileThumbnailer photos;
    RegistryConversionService conversions{converters, scheduler, photos, photos};
    FakeDesktopServices desktopServices;
    ConverterModel converter{preferences, ConverterServices{conversions, scheduler, icons, desktopServices}};
};

TEST_F(ConverterRoadTest, ThePanelStaysOpenWhileTheFileDialogIsUpAndGetsTheChosenFiles) {
    tray.click();
    std::ofstream(home / "a.txt") << "a";
    std::vector<QList<QUrl>> chosen;
    // Cancel comes first, so chosen must still be empty when the accepted round adds its one
    // entry.
    for (const bool accept : {false, true}) {
        converter.presentOpenPanel([&chosen](const QList<QUrl>& urls) { chosen.push_back(urls); });
        QFileDialog* open = dialog();
        ASSERT_NE(open, nullptr);
        // The hold is a count, raised while the dialog is up. It must be back at 0 after either
        // ending, or the panel would stay held open.
        EXPECT_EQ(panel.holdOpen, 1);
        if (accept) {
            open->setDirectory(QString::fromStdString(home.path().string()));
            open->selectFile(QStringLiteral("a.txt"));
            // QFileDialog declares accept as protected; through QDialog it is public, and the
            // virtual call still runs the file dialog's own version.
            static_cast<QDialog*>(open)->accept();
        } else {
            open->reject();
        }
        EXPECT_EQ(panel.holdOpen, 0) << "accept " << accept;
        EXPECT_TRUE(panel.isShown());
        // No event loop runs here, so deferred deletions are carried out by hand. A dialog still
        // waiting for its deletion would remain a child of the panel, and the next round's lookup
        // could find it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(chosen.size(), 1u) << "a cancelled dialog hands nothing";
    EXPECT_EQ(chosen[0], QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString((home / "a.txt").string()))});
}

TEST_F(ConverterRoadTest, TheFileDialogOpensWhereFilesWereLastChosenAtFirstInTheHomeFolder) {
    // Set before the first dialog opens, so that the home folder is the temporary one and not that
    // of the user running the test.
    const ScopedEnv homeFolder("HOME", home.path().c_str());
    std::filesystem::create_directory(home / "Pictures");
    std::ofstream(home / "Pictures" / "a.png") << "a";
    tray.click();
    const QString pictures = QString::fromStdString((home / "Pictures").string());
    // Round 0 opens in the home folder and accepts a file in Pictures. Round 1 opens in Pictures
    // and is cancelled, and round 2 shows that the cancelling changed nothing.
    const std::vector<QString> expected{QString::fromStdString(home.path().string()), pictures, pictures};
    for (std::size_t round = 0; round < expected.size(); ++round) {
        converter.presentOpenPanel([](const QList<QUrl>&) {});
        QFileDialog* open = dialog();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->directory().absolutePath(), expected[round]) << "round " << round;
        if (round == 0) {
            open->setDirectory(pictures);
            open->selectFile(QStringLiteral("a.png"));
            static_cast<QDialog*>(open)->accept();
        } else {
            open->reject();  // a cancelled dialog does not move it
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ConverterRoadTest, AResultTheClosedPanelShowedIsGoneWhenItOpensAnew) {
    tray.click();
    converter.pick({QUrl::fromLocalFile(QString::fromStdString((home / "notes.xyz").string()))});
    // The manual scheduler runs background work only when told to, so the phase can't reach the
    // message before this line.
    scheduler.runAllBackgroundWork();  // the converter tells what the file is
    ASSERT_TRUE(converter.phase().is<ConverterPhase::Message>());
    tray.click();  // closes it
    EXPECT_FALSE(panel.isShown());
    // Checked while the panel is still closed: the result is dropped on closing, not on the next
    // opening.
    EXPECT_EQ(converter.phase(), ConverterPhase(ConverterPhase::Idle{}));
    tray.click();
    EXPECT_EQ(converter.phase(), ConverterPhase(ConverterPhase::Idle{})) << "it opens on the drop zone";
}

TEST_F(ConverterRoadTest, ThePanelCountsTheDragsThatReachTheConverter) {
    EXPECT_EQ(panel.dragsReached(), 0);
    // Called directly, without a real drag; the panel's number must follow the converter's through
    // the wiring made in the constructor.
    converter.countDragEntered();
    EXPECT_EQ(panel.dragsReached(), converter.dragsEntered());
    EXPECT_EQ(panel.dragsReached(), 1);
}

} // namespace
} // namespace ostrel::test

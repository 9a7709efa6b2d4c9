/*
 * Checks the welcome window as a user meets it, by clicking its buttons, pressing keys and reading
 * its labels. Access is a plain variable in the fixture, and the controller learns of a change
 * when its periodic check runs, so a test changes the variable and then moves the manual clock by
 * a tick. Counters filled by the service callbacks show how often access was checked, requested or
 * reported as changed. The tests cover the steps of the flow, the texts that follow the
 * preferences, and the life of the check, which lasts as long as the window is visible.
 */
#include "welcome/WelcomeWindowController.h"

#include "FakeIconSource.h"
#include "ManualScheduler.h"
#include "settings/MemorySettingsStore.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Step = WelcomeFlow::Step;
using namespace std::chrono_literals;

class WelcomeWindowControllerTest : public ::testing::Test {
protected:
    // The callbacks write to this fixture's members, so a further controller built from another
    // call counts into the same counters. The last test relies on that.
    WelcomeWindowController::Services services() {
        return {
            .icon = FakeIconSource::square(Qt::darkBlue),
            .trayIcon = FakeIconSource::square(Qt::darkGray),
            .scheduler = scheduler,
            .preferences = preferences,
            .isGranted = [this] { ++checks; return granted; },
            .requestAccess = [this] { ++requests; },
            .openSystemSettings = [this] { ++settingsOpened; },
            .permissionChanged = [this] { ++changes; },
        };
    }

    Step step() { return controller.model().flow().step(); }
    WelcomeView& view() { return *controller.view(); }
    // One tick of the permission check.
    void tick() { scheduler.advance(WelcomeWindowController::checkInterval); }
    // Lists the titles in the fixed order written here, not by place on screen. A button counts as
    // visible only if its window is too, so a hidden window gives an empty list.
    std::vector<QString> shownButtons() {
        std::vector<QString> titles;
        for (QPushButton* button : {view().notNowButton(), view().allowButton(), view().openSettingsButton(), view().doneButton()}) {
            if (button->isVisible()) titles.push_back(button->text());
        }
        return titles;
    }

    ManualScheduler scheduler;
    MemorySettingsStore settings;
    Preferences preferences{settings, "/tmp"};
    bool granted = false;
    int checks = 0, requests = 0, settingsOpened = 0, changes = 0;
    // Must stay the last member. Members are built in the order of declaration and destroyed in
    // reverse, so the scheduler, preferences and counters that the services refer to exist before
    // the controller and outlive it.
    WelcomeWindowController controller{services()};
};

TEST_F(WelcomeWindowControllerTest, AllowingWaitsAndAGrantShowsWithinASecond) {
    controller.show(false);
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(controller.window()->windowTitle(), "Welcome to Ostrel");
    EXPECT_EQ(step(), Step::explaining);
    EXPECT_EQ(shownButtons(), (std::vector<QString>{"Not Now", "Allow Input Access\u2026"}));
    EXPECT_EQ(view().stateText()->text(), "Not now is fine: Ostrel still works from its tray icon.");
    EXPECT_TRUE(view().accessText()->text().endsWith("XTEST and XInput 2.2, which this one lacks."));

    view().allowButton()->click();
    EXPECT_EQ(step(), Step::waiting) << "at once, before any answer";
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(shownButtons(), (std::vector<QString>{"Not Now", "Open Settings"}));
    EXPECT_TRUE(view().spinner()->isVisible());
    EXPECT_EQ(view().stateText()->text(), "Waiting for input access\u2026 Open Settings shows how to get it.");
    view().openSettingsButton()->click();
    EXPECT_EQ(settingsOpened, 1);

    // This check still finds no access, so it must neither move the flow nor report a change.
    tick();
    EXPECT_EQ(step(), Step::waiting);
    EXPECT_EQ(changes, 0);
    granted = true;
    tick();
    EXPECT_EQ(step(), Step::granted);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shownButtons(), (std::vector<QString>{"Done"}));
    EXPECT_EQ(view().stateText()->text(), "Input access is on. Press Ctrl three times to try it.");
    EXPECT_TRUE(view().accessText()->text().startsWith("Pressing Ctrl three times and pasting for you both use it."));
    // Access is still on, so this check finds the same answer as the last one.
    tick();
    EXPECT_EQ(changes, 1) << "told only when the step changes";

    // Withdrawn after the user had asked in this opening: waiting again.
    granted = false;
    tick();
    EXPECT_EQ(step(), Step::waiting);
    // The loss of access is reported like the grant was, which makes two changes.
    EXPECT_EQ(changes, 2);
}

TEST_F(WelcomeWindowControllerTest, TheTextsFollowTheSettingsWhileTheWindowIsOpen) {
    // Set before opening, so the window starts in the granted step without a click or a tick.
    granted = true;
    controller.show(false);
    EXPECT_EQ(view().historyText()->text(), "Press Ctrl three times to see what you copied and paste it again.");
    EXPECT_EQ(view().stateText()->text(), "Input access is on. Press Ctrl three times to try it.");

    // The hot key chosen in the settings, the welcome still open.
    preferences.setShortcut(Shortcut{9, Shortcut::command | Shortcut::option, "V"});
    // No tick and no second show() follows: the labels have to change because the preferences did.
    // Command and option read as Ctrl and Alt, so the key appears as Ctrl+Alt+V.
    preferences.setOpenMethod(OpenMethod::shortcut);
    EXPECT_EQ(view().historyText()->text(), "Press Ctrl+Alt+V to see what you copied and paste it again.");
    EXPECT_EQ(view().stateText()->text(), "Input access is on. Press Ctrl+Alt+V to try it.");
    EXPECT_EQ(view().accessText()->text().toStdString(),
              "Pasting for you uses it. Your X11 session gives it; you can switch it off in the settings at any time.");

    preferences.setPasteDirectly(false);
    EXPECT_EQ(view().watchesText()->text().toStdString(),
              "With them on, Ostrel watches keys like Ctrl, notices that you typed or clicked (never what), and presses "
              "Ctrl+V for you. Nothing leaves this computer.");
    // Nothing of the window says what the session cannot do.
    for (const QLabel* label : controller.window()->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("three times to try"))) << label->text().toStdString();
        EXPECT_FALSE(label->text().contains(QStringLiteral("desktop's settings"))) << label->text().toStdString();
        EXPECT_FALSE(label->text().contains(QStringLiteral("drovel"))) << label->text().toStdString();
    }
}

TEST_F(WelcomeWindowControllerTest, OpeningStartsANewFlowOnlyWhenTheWindowWasHidden) {
    granted = true;
    controller.show(false);
    EXPECT_EQ(step(), Step::granted);
    granted = false;
    tick();
    EXPECT_EQ(step(), Step::explaining) << "opened granted, then withdrawn: nobody asked";

    view().allowButton()->click();
    // Were a new flow started here, the step would fall back to explaining, because the argument
    // is false and access is missing.
    controller.show(false);
    EXPECT_EQ(step(), Step::waiting) << "a visible window keeps its flow";

    controller.window()->close();
    controller.show(false);
    EXPECT_EQ(step(), Step::explaining) << "after closing, a new flow";
    controller.window()->close();
    // With access missing, true opens the window already waiting, while false opened it explaining
    // just above.
    controller.show(true);
    EXPECT_EQ(step(), Step::waiting);
    controller.window()->close();
    granted = true;
    // Access that is already there wins over the argument: the same call that gave waiting now
    // gives granted.
    controller.show(true);
    EXPECT_EQ(step(), Step::granted);
}

TEST_F(WelcomeWindowControllerTest, TheCheckRunsOnlyWhileTheWindowIsOpenAndNeverTwice) {
    controller.show(false);
    // The second call finds the window visible and must not start a second repeating check beside
    // the first.
    controller.show(false);
    EXPECT_TRUE(controller.isChecking());
    // Counted after opening, so a reading made by show() itself does not disturb the comparison
    // with the ticks.
    const int before = checks;
    tick();
    EXPECT_EQ(checks, before + 1) << "one check a second, not two";
    tick();
    EXPECT_EQ(checks, before + 2);

    view().notNowButton()->click();
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_FALSE(controller.isChecking());
    // Long enough for ten checks, so one left scheduled after closing would raise the count.
    scheduler.advance(10s);
    EXPECT_EQ(checks, before + 2);

    controller.show(false);
    const int reopened = checks;
    // Three seconds give exactly three checks, so reopening starts the check again, and starts it
    // once.
    scheduler.advance(3s);
    EXPECT_EQ(checks, reopened + 3);
}

// The program may hide the window without closing it (the application menu's Hide); the check stops
// then too, and a grant made meanwhile does not bring the window back.
TEST_F(WelcomeWindowControllerTest, HidingTheWindowStopsTheCheckAsClosingDoes) {
    for (const bool closing : {true, false}) {
        SCOPED_TRACE(closing ? "closed" : "hidden");
        // The round before left access granted, and this one has to open without it.
        granted = false;
        controller.show(false);
        ASSERT_TRUE(controller.isChecking());
        if (closing) {
            controller.window()->close();
        } else {
            controller.window()->hide();
        }
        EXPECT_FALSE(controller.isChecking());
        const int before = checks;
        // Granted only after the check should have stopped. A check still running would count, and
        // could show the window again.
        granted = true;
        scheduler.advance(10s);
        EXPECT_EQ(checks, before);
        EXPECT_FALSE(controller.window()->isVisible()) << "the grant brought the window back";
    }
}

// Counts the repaints a window asks for.
class UpdateCounter final : public QObject {
public:
    int updates = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Qt gathers the pending updates of a window and its children into this event on the
        // top-level window, so a filter there also sees repaints asked for by a label or button.
        if (event->type() == QEvent::UpdateRequest) ++updates;
        // False lets the event go on to the window, which therefore still paints as usual.
        return false;
    }
};

TEST_F(WelcomeWindowControllerTest, AWindowOpenForLongRepaintsOnlyWhenTheStepChanges) {
    controller.show(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    // The paints that belong to opening are worked off before the filter is installed, so the
    // count starts from a window at rest.
    QCoreApplication::processEvents();
    UpdateCounter counter;
    controller.window()->installEventFilter(&counter);
    for (int second = 0; second < 3; ++second) {
        tick();
        // Updates are posted, not run at once. Without this the counter would stay at 0 even if a
        // check had asked for a repaint.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.updates, 0) << "checks that change nothing draw nothing";

    granted = true;
    tick();
    QCoreApplication::processEvents();
    EXPECT_GT(counter.updates, 0);
    EXPECT_EQ(view().stateText()->text(), "Input access is on. Press Ctrl three times to try it.");
}

TEST_F(WelcomeWindowControllerTest, ReturnFollowsTheStepAndEscapeCloses) {
    controller.show(false);
    // Key handling depends on the window being active, and activation arrives through the event
    // loop some time after show().
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));
    // Sent to the window and not to a button, so the window itself has to direct Return to the
    // action of the current step.
    QTest::keyClick(controller.window(), Qt::Key_Return);
    EXPECT_EQ(step(), Step::waiting) << "Return allows";
    EXPECT_EQ(requests, 1);
    QTest::keyClick(controller.window(), Qt::Key_Return);
    EXPECT_EQ(settingsOpened, 1) << "Return opens the settings while waiting";
    QTest::keyClick(controller.window(), Qt::Key_Escape);
    EXPECT_FALSE(controller.window()->isVisible());

    granted = true;
    controller.show(false);
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));
    // Qt treats Enter on the keypad as a key other than Return, so this press covers the second of
    // the two.
    QTest::keyClick(controller.window(), Qt::Key_Enter);
    EXPECT_FALSE(controller.window()->isVisible()) << "Return is Done once granted";
    controller.show(false);
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));
    QTest::keyClick(controller.window(), Qt::Key_Escape);
    EXPECT_FALSE(controller.window()->isVisible()) << "and Escape closes the window in every step";
}

TEST_F(WelcomeWindowControllerTest, NothingRunsOnceTheControllerIsGone) {
    // A second controller beside the fixture's. The fixture's own is never shown in this test, so
    // checks counted here come from this one.
    auto owned = std::make_unique<WelcomeWindowController>(services());
    owned->show(false);
    // QPointer turns null when the widget is destroyed; a plain pointer could not tell that the
    // window is gone.
    QPointer<QWidget> window = owned->window();
    const int before = checks;
    owned.reset();
    EXPECT_TRUE(window.isNull()) << "the window goes with its controller";
    // A callback left in the scheduler would run here and reach into a destroyed controller.
    scheduler.advance(5s);
    EXPECT_EQ(checks, before) << "no check after the controller is gone";
}

} // namespace
} // namespace ostrel

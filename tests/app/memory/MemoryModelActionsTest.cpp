/*
 * Drives the model's actions (quit, stop, relaunch and freeing cached memory) against fakes that
 * count what they are asked, on a manual clock. An action hands its work to the background,
 * settle() runs that work, and advance() moves the clock so that waits and later passes fall due.
 * The tests follow an action through these stages and check the calls made, the marks shown
 * meanwhile and whether a pass over the processes follows.
 */
#include "MemoryModelFixture.h"

#include "process/CachePurge.h"

#include <QSignalSpy>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using test::MemoryModelTest;

class MemoryModelActionsTest : public MemoryModelTest {
protected:
    // The table is filled before the model exists, and settling finishes its first readings. Those
    // do not include the process table, so processReads is still 0 when a test body starts.
    void SetUp() override {
        readings.table.samples = {process(10, "/usr/bin/editor", 100, editor)};
        make();
        settle();
    }

    // Lets the relaunch's sleeps pass one after another, each followed by its check.
    void sleepThroughChecks(int sleeps) {
        // One step of the interval ends one sleep and runs the check after it. The first check
        // needs no sleep, so after settle() and n sleeps there have been n + 1 checks.
        for (int i = 0; i < sleeps; ++i) advance(MemoryModel::relaunchCheckInterval);
    }

    // Declared before app, whose initializer reads it: members are initialized in the order of
    // their declaration.
    const AppBundle editor = bundle("org.example.Editor", "Editor");
    const RunningApplication app = running(editor, 10);
};

// A quit or a stop is followed a second later by a pass, also when the panel is closed: the pass fills
// the rows again.
TEST_F(MemoryModelActionsTest, QuitAndStopAreFollowedByAPassASecondLater) {
    auto& model = *instance;
    model.quit(app);
    settle();
    EXPECT_EQ(applications.quits, std::vector{app});
    // One millisecond short of the second, to show that the pass is not early.
    advance(999ms);
    EXPECT_EQ(readings.processReads, 0);
    advance(1ms);
    EXPECT_EQ(readings.processReads, 1);
    EXPECT_EQ(model.rows().size(), 1u);

    const ProcessID process{42, started};
    model.stop(process);
    model.stop(process);
    settle();
    EXPECT_EQ(applications.stops, (std::vector{process, process})) << "the start goes with the id";
    advance(1s);
    // Each of the two stops is followed by its own pass, so the count goes from 1 to 3.
    EXPECT_EQ(readings.processReads, 3);
}

TEST_F(MemoryModelActionsTest, ARelaunchWaitsForTheOldInstanceToEndThenStartsItAgain) {
    auto& model = *instance;
    QSignalSpy marks(&model, &MemoryModel::relaunchingChanged);
    // The answer depends on the fake's own count of checks: the first two find the application
    // running, the third finds it ended.
    applications.ended = [&](const RunningApplication&) { return applications.endChecks >= 3; };
    model.relaunch(app);
    EXPECT_EQ(model.relaunching(), std::set<std::int32_t>{10});
    EXPECT_EQ(marks.count(), 1);
    settle();
    EXPECT_EQ(applications.quits, std::vector{app});
    EXPECT_EQ(applications.endChecks, 1);
    sleepThroughChecks(1);
    EXPECT_EQ(applications.endChecks, 2);
    EXPECT_TRUE(applications.reopened.empty());

    // The third check finds it ended: the mark goes, and it starts again; a pass follows the start.
    scheduler.advance(MemoryModel::relaunchCheckInterval);
    // Runs one round of the waiting work instead of settling. settle() would also run the start
    // that the result of the check leads to, and the state between the two could not be seen.
    ASSERT_TRUE(scheduler.runBackgroundWork());
    EXPECT_EQ(applications.endChecks, 3);
    EXPECT_TRUE(model.relaunching().empty());
    EXPECT_EQ(marks.count(), 2);
    EXPECT_TRUE(applications.reopened.empty()) << "the mark goes before the start";
    settle();
    EXPECT_EQ(applications.reopened, std::vector{editor});
    EXPECT_EQ(readings.processReads, 1);
    // A minute more shows that the checks end with the start.
    advance(60s);
    EXPECT_EQ(applications.endChecks, 3);
}

// The wait gives up after 60 checks, each followed by half a second; one last check decides. The
// mark is gone by then.
TEST_F(MemoryModelActionsTest, ARelaunchGivesUpWhenTheApplicationKeepsRunning) {
    auto& model = *instance;
    model.relaunch(app);
    settle();
    // The check run by settle() and these 59 make 60. With half a second after each, the whole
    // wait is 60 × 0.5 s = 30 s.
    sleepThroughChecks(59);
    EXPECT_EQ(applications.endChecks, 60);
    advance(MemoryModel::relaunchCheckInterval - 1ms);
    EXPECT_EQ(model.relaunching(), std::set<std::int32_t>{10}) << "waiting through the 60th sleep";
    // Moves the clock without running background work, so the mark is seen to go before the 61st
    // check has run.
    scheduler.advance(1ms);
    EXPECT_TRUE(model.relaunching().empty());
    settle();
    EXPECT_EQ(applications.endChecks, 61);
    advance(60s);
    EXPECT_EQ(applications.endChecks, 61);
    EXPECT_TRUE(applications.reopened.empty());
    EXPECT_EQ(readings.processReads, 0) << "no pass follows";
    EXPECT_EQ(applications.quits.size(), 1u);
}

TEST_F(MemoryModelActionsTest, AnApplicationEndingDuringTheLastSleepIsStartedAgain) {
    // The 60 checks of the wait find it running, and the 61st, made after the last sleep, finds it
    // ended.
    applications.ended = [&](const RunningApplication&) { return applications.endChecks > 60; };
    instance->relaunch(app);
    settle();
    sleepThroughChecks(60);
    EXPECT_EQ(applications.endChecks, 61);
    EXPECT_EQ(applications.reopened, std::vector{editor});
    EXPECT_EQ(readings.processReads, 1);
}

// A relaunch already waiting for a process id is not started twice: one quit request, one wait, one
// start. Once it has ended, the application may be relaunched again.
TEST_F(MemoryModelActionsTest, ARelaunchWaitingForItsProcessIsNotStartedTwice) {
    auto& model = *instance;
    QSignalSpy marks(&model, &MemoryModel::relaunchingChanged);
    applications.ended = [&](const RunningApplication&) { return applications.endChecks >= 2; };
    model.relaunch(app);
    // This call comes before any background work has run, the one after settle() when the first
    // check is done. Both find the process id marked and are dropped.
    model.relaunch(app);
    settle();
    model.relaunch(app);
    sleepThroughChecks(3);
    EXPECT_EQ(applications.quits.size(), 1u);
    EXPECT_EQ(applications.endChecks, 2);
    EXPECT_EQ(applications.reopened, std::vector{editor});
    // One signal for setting the mark and one for removing it; the dropped calls send none.
    EXPECT_EQ(marks.count(), 2);

    // The fake has counted two checks by now, so the first check of this relaunch already finds
    // the application ended, and settle() alone carries it through to the start.
    model.relaunch(app);
    EXPECT_EQ(model.relaunching(), std::set<std::int32_t>{10});
    settle();
    EXPECT_EQ(applications.quits.size(), 2u);
    EXPECT_EQ(applications.reopened.size(), 2u);
}

TEST_F(MemoryModelActionsTest, ARelaunchNeedsADesktopFileAndAProcess) {
    auto& model = *instance;
    // The first application has a process but an empty desktop file path, the second a desktop
    // file but no process. Neither is even asked to quit, since it could not be started again or
    // waited for.
    model.relaunch(RunningApplication{AppBundle{"org.example.Gone", "Gone", ""}, {{10, started}}});
    model.relaunch(RunningApplication{editor, {}});
    settle();
    advance(60s);
    EXPECT_TRUE(model.relaunching().empty());
    EXPECT_TRUE(applications.quits.empty());
    EXPECT_EQ(applications.endChecks, 0);
}

TEST_F(MemoryModelActionsTest, AStartThatFailsStillLeadsToAPass) {
    applications.ended = [](const RunningApplication&) { return true; };
    // The fake still records the attempt but reports that the start failed.
    applications.reopens = false;
    instance->relaunch(app);
    settle();
    EXPECT_EQ(applications.reopened, std::vector{editor});
    EXPECT_EQ(readings.processReads, 1);
}

TEST_F(MemoryModelActionsTest, FreeingCachedMemoryRunsOnePurgeAtATime) {
    auto& model = *instance;
    QSignalSpy flags(&model, &MemoryModel::isFreeingCacheChanged);
    model.freeCachedMemory();
    EXPECT_TRUE(model.isFreeingCache());
    // The purge started above has not exited, so this call starts nothing.
    model.freeCachedMemory();
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], CachePurge::command());
    ASSERT_EQ(launcher.started[0].size(), 2u) << "pkexec and the helper, nothing else";
    EXPECT_EQ(launcher.started[0][0], "/usr/bin/pkexec");
    EXPECT_TRUE(launcher.started[0][1].ends_with("/libexec/ostrel/ostrel-drop-caches")) << launcher.started[0][1];
    settle();
    EXPECT_EQ(readings.processReads, 0);

    // The flag is cleared within the exit call itself, while the pass it leads to is background
    // work and needs settle().
    launcher.exit();
    EXPECT_FALSE(model.isFreeingCache());
    EXPECT_EQ(flags.count(), 2);
    settle();
    EXPECT_EQ(readings.processReads, 1) << "a pass follows the purge, whatever its outcome";
    model.freeCachedMemory();
    EXPECT_EQ(launcher.started.size(), 2u);
}

TEST_F(MemoryModelActionsTest, APurgeThatFailsSaysWhyAndOneTheUserDismissedSaysNothing) {
    auto& model = *instance;
    std::vector<std::string> told;
    model.onCachePurgeProblem = [&](const std::string& problem) { told.push_back(problem); };
    // What each ending says is CachePurge's; here, that a failure is told and the others are not.
    const ProcessExit endings[] = {{0, false, ""}, {126, false, ""}, {127, false, "Not authorized"}, {1, false, "failed"}};
    // The flag must be false again after each ending, or the next round would start no purge and
    // the count of four below would fail.
    for (const ProcessExit& exit : endings) {
        told.clear();
        model.freeCachedMemory();
        launcher.exit(exit);
        EXPECT_FALSE(model.isFreeingCache());
        const auto problem = CachePurge::problem(exit);
        // The expected text comes from CachePurge itself: where it gives no problem, the list must
        // stay empty.
        EXPECT_EQ(told, problem ? std::vector{*problem} : std::vector<std::string>{}) << exit.status;
    }
    EXPECT_EQ(launcher.started.size(), 4u);
}

TEST_F(MemoryModelActionsTest, APurgeThatCannotStartResetsItsFlagBeforeReturning) {
    auto& model = *instance;
    std::vector<std::string> told;
    model.onCachePurgeProblem = [&](const std::string& problem) { told.push_back(problem); };
    std::vector<bool> flags;
    // Notes the flag's value at the moment of each signal. The final value alone would not show
    // that it was ever set.
    QObject::connect(&model, &MemoryModel::isFreeingCacheChanged, [&] { flags.push_back(model.isFreeingCache()); });
    launcher.starts = false;
    model.freeCachedMemory();
    EXPECT_EQ(flags, (std::vector{true, false}));
    EXPECT_FALSE(model.isFreeingCache());
    EXPECT_EQ(told, std::vector{CachePurge::notStarted()}) << "the user is told that pkexec is missing";
    EXPECT_EQ(scheduler.waitingWork(), 0u);
    advance(10s);
    EXPECT_EQ(readings.processReads, 0) << "no pass follows";
}

TEST_F(MemoryModelActionsTest, ActionsEndingAfterTheModelIsGoneAreDropped) {
    instance->freeCachedMemory();
    instance->relaunch(app);
    instance->quit(app);
    // Destroys the model while a purge, a relaunch and a quit are all under way. The fakes belong
    // to the fixture and outlive it, so the work can still run and report back.
    instance.reset();
    settle();
    launcher.exit();
    advance(60s);
    EXPECT_EQ(applications.endChecks, 1) << "the relaunch's first check ran; nothing followed it";
    EXPECT_EQ(readings.processReads, 0);
}

} // namespace
} // namespace ostrel

// The converter model's runs: progress, cancellation, reports that arrive late, the finished run's
// copy and show actions. The fake converters run on the test's thread when the manual scheduler
// lets them, so a run's body can look at the model while it works.
#include "ConverterWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel::test {
namespace {

using Phase = ConverterPhase;

// Each test starts after a finished search: three files picked, two offers in, nothing chosen. Two
// offers are needed for that, since the model chooses a lone offer by itself.
class ConverterModelRunTest : public ::testing::Test {
protected:
    ConverterModelRunTest() {
        // The offers must be in place before the pick, because pickAndSearch runs the search that
        // reads them.
        world.images->offerList = {png, offerTo(ImageFormat::jpeg, OfferGroup::eachTo)};
        world.pickAndSearch({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
    }

    // An outcome that saved these files in /out.
    static ConversionOutcome savedAs(const std::vector<std::string>& names, bool cancelled = false) {
        // Builds both what a fake converter returns and what a test expects. It uses no fixture
        // state, so lambdas that capture nothing can call it too.
        ConversionOutcome outcome;
        for (const auto& name : names) outcome.saved.push_back(std::filesystem::path("/out") / name);
        outcome.cancelled = cancelled;
        return outcome;
    }

    // Equal to the first entry of the offer list, so the tests can run it and later compare it
    // with runningOffer() or chosen().
    const ConversionOffer png = offerTo(ImageFormat::png, OfferGroup::eachTo);
    ConverterWorld world;
    // A reference into the world, so it has to be declared after it: members are initialised in
    // the order of their declaration.
    ConverterModel& model = world.model;
};

TEST_F(ConverterModelRunTest, ARunWorksWithTheSettingsOfItsStartAndShowsItsProgressUntilItFinishes) {
    ConverterPreferences::setQuality(world.preferences, JPEGQuality::small);
    std::vector<ConverterPhase> seen;
    // The body is called inside runBackground() further down, so the locals it captures by
    // reference are still alive then.
    world.images->body = [&](const std::vector<InputFile>& files, const ProgressCallback& progress, std::stop_token) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Half a file past each start: the three files report 0.5, 1.5 and 2.5 of 3. The
            // report only waits until deliverReports() hands it to the model, so the phase is read
            // after that.
            progress(static_cast<double>(i) + 0.5, 3);
            ConverterWorld::deliverReports();
            seen.push_back(model.phase());
        }
        return savedAs({"a.png", "b.png", "c.png"});
    };
    model.run(png);
    // run() enters the working phase by itself, before the converter has done anything: 0 of the 3
    // picked files.
    EXPECT_EQ(model.phase(), Phase(Phase::Working{0, 3}));
    EXPECT_EQ(model.runningOffer(), png);
    // The change falls between run() and the converter's call, so the quality small checked below
    // can only come from settings taken when the run started.
    ConverterPreferences::setQuality(world.preferences, JPEGQuality::best); // too late for this run
    world.runBackground();

    EXPECT_EQ(seen, (std::vector<ConverterPhase>{Phase::Working{0.5, 3}, Phase::Working{1.5, 3}, Phase::Working{2.5, 3}}));
    EXPECT_EQ(model.phase(), Phase(Phase::Finished{savedAs({"a.png", "b.png", "c.png"})}));
    ASSERT_EQ(world.images->runs.size(), 1u);
    const auto& call = world.images->runs[0];
    EXPECT_EQ(call.conversion, png.conversion);
    // The selection outlives the run, so it can still be compared with the files the converter was
    // given.
    EXPECT_EQ(call.files, model.selection()->files);
    EXPECT_EQ(call.settings.quality, JPEGQuality::small);
    EXPECT_TRUE(call.settings.destination.isNextToOriginal());
    // The escapes are curly quotation marks. Several saved files are summed up by their count and
    // the name of their folder, here the last part of /out.
    EXPECT_EQ(model.summary(savedAs({"a.png", "b.png", "c.png"})), "Saved 3 files in \u201Cout\u201D");
}

TEST_F(ConverterModelRunTest, AResultIsForgottenOnceThePanelThatShowedItClosesButPickedFilesAndARunStay) {
    model.panelClosed();
    EXPECT_EQ(model.phase(), Phase(Phase::Picked{})) << "picked files wait for their offer";
    world.images->body = [&](const std::vector<InputFile>&, const ProgressCallback&, std::stop_token) {
        // Closes the panel from inside the converter's call, the one moment when the run is
        // certain to be under way.
        model.panelClosed();
        EXPECT_TRUE(model.phase().is<Phase::Working>()) << "a run goes on while the panel is closed";
        return ConversionOutcome{};
    };
    model.run(png);
    world.runBackground();
    // A run that saves nothing and was not cancelled still ends as finished, with an empty
    // outcome. The phase stays until the panel closes.
    EXPECT_EQ(model.summary(model.phase().as<Phase::Finished>()->outcome), "Nothing saved");
    // The same call that changed nothing at the start of the test now drops the result and the
    // selection with it: what it does depends on the phase.
    model.panelClosed();
    EXPECT_EQ(model.phase(), Phase(Phase::Idle{}));
    EXPECT_FALSE(model.selection());

    // A file that cannot be converted leads to a message, the other phase that closing the panel
    // ends.
    model.pick(fileURLs({"/p/notes.xyz"}));
    world.runBackground();
    ASSERT_TRUE(model.phase().is<Phase::Message>());
    model.panelClosed();
    EXPECT_EQ(model.phase(), Phase(Phase::Idle{}));
}

TEST_F(ConverterModelRunTest, ProgressIsKeptWithinTheRunAndReportsInOneTurnShowTheLatest) {
    // NaN compares false with every number, so a clamp built from comparisons alone can let it
    // through. The model has to show 0 for it.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // What the converter reports, and the working phase the model must make of it.
    struct Report {
        double done;
        int total;
        ConverterPhase::Working shown;
    };
    // The done value is held between 0 and the total: 7.5 of 3 becomes 3, -2 becomes 0, and 1.25
    // stays. A negative total becomes 0 first, which leaves 0 as the one possible value, so 0.5 of
    // -4 shows 0 of 0.
    const Report reports[] = {
        {nan, 3, {0, 3}},  {infinity, 3, {3, 3}}, {-infinity, 3, {0, 3}},
        {-2, 3, {0, 3}},   {7.5, 3, {3, 3}},      {1.25, 3, {1.25, 3}},
        {0.5, -4, {0, 0}},
    };
    std::vector<ConverterPhase> seen;
    world.images->body = [&](const std::vector<InputFile>&, const ProgressCallback& progress, std::stop_token) {
        for (const Report& report : reports) {
            progress(report.done, report.total);
            // Delivering after each report gives each its own turn. Without it they would merge
            // and the list would not line up with the table.
            ConverterWorld::deliverReports();
            seen.push_back(model.phase());
        }
        // Three reports before the main thread takes any: it shows the last.
        progress(0.25, 3);
        // A middle value that must not be shown; the three reports share the single delivery
        // below.
        progress(0.5, 3);
        progress(2.75, 3);
        ConverterWorld::deliverReports();
        seen.push_back(model.phase());
        return ConversionOutcome{};
    };
    model.run(png);
    world.runBackground();
    // One phase for each table row and one for the three merged reports. The assertion ends the
    // test before the loop could index past a shorter list.
    ASSERT_EQ(seen.size(), std::size(reports) + 1);
    for (std::size_t i = 0; i < std::size(reports); ++i) {
        EXPECT_EQ(seen[i], Phase(reports[i].shown)) << "report " << i;
    }
    EXPECT_EQ(seen.back(), Phase(Phase::Working{2.75, 3}));
}

TEST_F(ConverterModelRunTest, CancellingStopsTheRunAtItsNextCheckAndFinishesWithWhatItSaved) {
    // Set inside the converter's body and checked after the run, since the moment right after
    // cancel() has passed by then.
    bool workingAfterCancel = false;
    world.images->body = [&](const std::vector<InputFile>& files, const ProgressCallback& progress, std::stop_token stop) {
        ConversionOutcome outcome;
        for (std::size_t i = 0; i < files.size(); ++i) {
            // The token is read once before each file. The first file finds it unset and is saved,
            // then cancel() sets it, so the second file ends the loop with a.png alone saved.
            if (stop.stop_requested()) {
                outcome.cancelled = true;
                break;
            }
            // The saved name is built from the input's base name, so /p/a.jpg gives /out/a.png,
            // the path savedAs({"a.png"}) makes.
            outcome.saved.push_back("/out/" + files[i].baseName() + ".png");
            progress(static_cast<double>(i + 1), 3);
            if (i == 0) {
                model.cancel();  // the user presses Cancel after the first file
                workingAfterCancel = model.phase().is<Phase::Working>();
            }
        }
        return outcome;
    };
    model.run(png);
    world.runBackground();
    EXPECT_TRUE(workingAfterCancel) << "the phase waits for the converter to stop";
    // A cancelled run ends in the same finished phase as a complete one. The outcome's cancelled
    // flag, not the phase, makes the summary begin with "Stopped."
    EXPECT_EQ(model.phase(), Phase(Phase::Finished{savedAs({"a.png"}, true)}));
    EXPECT_EQ(model.summary(savedAs({"a.png"}, true)), "Stopped. Saved a.png");
    model.cancel(); // nothing is running any more
    EXPECT_EQ(model.phase(), Phase(Phase::Finished{savedAs({"a.png"}, true)}));
}

TEST_F(ConverterModelRunTest, AReportOfAnEarlierRunNeverChangesALaterOne) {
    const auto reportLateAndEnd = [](const std::vector<InputFile>&, const ProgressCallback& progress, std::stop_token) {
        progress(2.5, 3);  // still waiting for the main thread when the run has ended
        return savedAs({"a.png"});
    };
    world.images->body = reportLateAndEnd;
    model.run(png);
    world.runBackground();
    ASSERT_EQ(model.phase(), Phase(Phase::Finished{savedAs({"a.png"})}));
    // Delivers the leftover report while the model is finished. If it were taken, the phase would
    // go back to working at 2.5 of 3.
    ConverterWorld::deliverReports();
    EXPECT_EQ(model.phase(), Phase(Phase::Finished{savedAs({"a.png"})})) << "after its end";

    // The second run leaves another report waiting. It is deliberately not delivered before the
    // third run starts.
    model.run(png);
    world.runBackground();
    ASSERT_EQ(model.phase(), Phase(Phase::Finished{savedAs({"a.png"})}));
    // The third run reports nothing itself, so a change of its progress could only come from the
    // run before it.
    world.images->body = [](const std::vector<InputFile>&, const ProgressCallback&, std::stop_token) {
        return ConversionOutcome{};
    };
    model.run(png);
    // The model must be working when the old report arrives: a check of the phase alone would
    // accept that report, so reports have to be tied to their own run.
    ASSERT_EQ(model.phase(), Phase(Phase::Working{0, 3}));
    ConverterWorld::deliverReports();  // the earlier run's report arrives during the new one
    EXPECT_EQ(model.phase(), Phase(Phase::Working{0, 3}));
    world.runBackground();
    EXPECT_EQ(model.phase(), Phase(Phase::Finished{ConversionOutcome{}}));
    EXPECT_EQ(world.images->runs.size(), 3u);
}

TEST_F(ConverterModelRunTest, WhileARunWorksPicksChoicesClearsAndOtherRunsAreIgnored) {
    // Chosen first because choosing the same offer again clears it. If the second choose() below
    // were not ignored, chosen() would be empty at the end.
    model.choose(png);
    model.run(png);
    // Kept from before the ignored calls, to show that neither the pick nor the clearing replaced
    // it.
    const auto selection = model.selection();
    model.pick(fileURLs({"/p/z.png"}));
    model.choose(png);
    model.clear();
    // A different offer from the one running, so that runningOffer() would show it if this call
    // had taken over.
    model.run(offerTo(ImageFormat::jpeg, OfferGroup::eachTo));
    EXPECT_EQ(model.phase(), Phase(Phase::Working{0, 3}));
    EXPECT_EQ(model.selection(), selection);
    EXPECT_EQ(model.chosen(), png);
    EXPECT_EQ(model.runningOffer(), png);
    world.runBackground();
    // run() was called twice, yet the converter was called once: the second run was dropped, not
    // put in a queue.
    EXPECT_EQ(world.images->runs.size(), 1u);
}

TEST_F(ConverterModelRunTest, ARunNeedsSupportedFiles) {
    // The fixture's own world already has supported files picked, so this test needs one that
    // starts empty.
    ConverterWorld idle;
    idle.model.run(png);
    EXPECT_EQ(idle.model.phase(), Phase(Phase::Idle{}));
    // An unsupported pick leaves a message. The run that follows must keep that message and queue
    // no work.
    idle.pickAndSearch({"/p/a.xyz"});
    idle.model.run(png);
    EXPECT_TRUE(idle.model.phase().is<Phase::Message>());
    EXPECT_FALSE(idle.model.runningOffer());
    EXPECT_EQ(idle.scheduler.waitingWork(), 0u);
}

TEST_F(ConverterModelRunTest, SavedFilesAreCopiedWhenTheSettingSaysSoAndOnAskingOnce) {
    // The outer list of copiedAtFinish has one entry for each copy made, the inner one the files
    // of that copy. Two files saved by one run are therefore one entry of two paths.
    struct Case {
        const char* name;
        bool copySetting;
        ConversionOutcome outcome;
        std::vector<std::vector<std::filesystem::path>> copiedAtFinish;
    };
    const Case cases[] = {
        {"setting on, files saved", true, savedAs({"a.png", "b.png"}), {{"/out/a.png", "/out/b.png"}}},
        {"setting on, nothing saved", true, ConversionOutcome{}, {}},
        {"setting off", false, savedAs({"a.png"}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConverterWorld fresh;
        fresh.preferences.setCopyConversionResult(c.copySetting);
        fresh.images->offerList = {png};
        fresh.pickAndSearch({"/p/a.jpg"});
        fresh.images->body = [&](const std::vector<InputFile>&, const ProgressCallback&, std::stop_token) {
            return c.outcome;
        };
        fresh.model.run(png);
        // Called while the run still waits. If it copied anything, the comparison after the run
        // would find an extra entry.
        fresh.model.copy();  // nothing to copy while working
        fresh.runBackground();
        EXPECT_EQ(fresh.copiedFiles, c.copiedAtFinish);
        // copied() is true right after the run only when the setting made the model copy by itself
        // and there was something to copy.
        EXPECT_EQ(fresh.model.copied(), !c.copiedAtFinish.empty());

        fresh.model.copy();
        const bool saved = !c.outcome.saved.empty();
        // Asking adds one copy if files were saved, even when they were copied already: setting on
        // gives 1 + 1 = 2, nothing saved 0 + 0 = 0, setting off 0 + 1 = 1.
        EXPECT_EQ(fresh.copiedFiles.size(), c.copiedAtFinish.size() + (saved ? 1 : 0));
        EXPECT_EQ(fresh.model.copied(), saved);

        // The new pick leaves the finished phase, so the files of the old run can no longer be
        // copied and the count stays as it was.
        fresh.model.pick(fileURLs({"/p/b.jpg"}));
        EXPECT_FALSE(fresh.model.copied()) << "a new pick starts afresh";
        fresh.model.copy();
        EXPECT_EQ(fresh.copiedFiles.size(), c.copiedAtFinish.size() + (saved ? 1 : 0)) << "nothing finished to copy";
    }
}

TEST_F(ConverterModelRunTest, ShowingInTheFileManagerNeedsSavedFilesOfAFinishedRun) {
    // The request is made in each phase in turn: picked, working and finished. The desktop records
    // only the last.
    model.showInFileManager();
    EXPECT_TRUE(world.desktop.showRequests.empty()) << "picked";
    world.images->body = [](const std::vector<InputFile>&, const ProgressCallback&, std::stop_token) {
        return savedAs({"a.png", "b.png"});
    };
    model.run(png);
    model.showInFileManager();
    EXPECT_TRUE(world.desktop.showRequests.empty()) << "working";
    world.runBackground();
    model.showInFileManager();
    // One request carries both files in the order they were saved, rather than one request for
    // each file.
    EXPECT_EQ(world.desktop.showRequests,
              (std::vector<QStringList>{{QStringLiteral("/out/a.png"), QStringLiteral("/out/b.png")}}));

    world.images->body = [](const std::vector<InputFile>&, const ProgressCallback&, std::stop_token) {
        return ConversionOutcome{};
    };
    // A finished model can run again on the same files without a new pick. With nothing saved this
    // time, the count stays at the one request from before.
    model.run(png);
    world.runBackground();
    model.showInFileManager();
    EXPECT_EQ(world.desktop.showRequests.size(), 1u) << "nothing saved";
}

TEST_F(ConverterModelRunTest, AModelThatGoesAwayStopsItsRunAndTakesNoResult) {
    bool stopped = false;
    // The body runs after its model has been destroyed, so it may touch the test's locals but not
    // that model.
    world.images->body = [&](const std::vector<InputFile>&, const ProgressCallback& progress, std::stop_token stop) {
        stopped = stop.stop_requested();
        progress(1, 3);
        return savedAs({"a.png"});
    };
    // A second model on the fixture's services. It is held by a pointer so the test can destroy it
    // at a chosen moment while the scheduler and the converters live on.
    auto other = std::make_unique<ConverterModel>(
        world.preferences, ConverterServices{world.conversions, world.scheduler, world.icons, world.desktop});
    other->pick(fileURLs({"/p/a.jpg"}));
    // Finishes the pick's search first, so the model has files to run with and the run is the work
    // left for later.
    world.runBackground();
    other->run(png);
    // Destroyed after the run was queued and before its body starts, so the body finds the stop
    // already requested.
    other.reset();
    world.runBackground();
    // Hands over the progress report of the model that has gone. Both it and the returned outcome
    // must be dropped without reaching that model.
    ConverterWorld::deliverReports();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(world.images->runs.size(), 1u);
}

} // namespace
} // namespace ostrel::test

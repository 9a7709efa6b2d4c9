/*
 * Checks what the memory model reads, when it reads it, and what it makes of the readings. Making
 * the model queues its first look at pressure, swap and CPU times; from then on CPU times are
 * recorded and the pressure is watched on timers. The process table is read in passes, which run
 * while sampling is on or when refresh() asks for one, and fill the rows. Tests set the fake
 * readings first, then settle or advance the manual clock, and compare counts of reads, signals
 * and reports with the time moved.
 */
#include "MemoryModelFixture.h"

#include <QSignalSpy>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using test::MemoryModelTest;
using test::MiB;
using Keys = std::vector<std::string>;

TEST_F(MemoryModelTest, StartsWatchingWithoutReadingOnTheMainThread) {
    readings.level = MemoryPressure::warning;
    readings.swapUsage = {300 * MiB, 2048 * MiB};
    auto& model = make();
    // Nothing has been settled yet, so a read counted here would have been made by the constructor
    // on the calling thread.
    EXPECT_EQ(readings.swapReads + readings.pressureReads + readings.cpuReads + readings.processReads, 0);
    // The spies can be connected after make() and still see the first change, because its results
    // arrive with settle().
    QSignalSpy pressureSignals(&model, &MemoryModel::pressureChanged);
    QSignalSpy swapSignals(&model, &MemoryModel::swapChanged);

    settle();
    EXPECT_EQ(model.pressure(), MemoryPressure::warning);
    EXPECT_EQ(model.swap(), readings.swapUsage);
    EXPECT_EQ(pressureSignals.count(), 1);
    EXPECT_EQ(swapSignals.count(), 1);
    EXPECT_EQ(reports, std::vector{MemoryPressure::warning}) << "a pressure other than normal is reported";
    EXPECT_EQ(readings.cpuReads, 1) << "the CPU times are recorded at once";
    EXPECT_EQ(readings.processReads, 0) << "the process table is read only while sampling";
    EXPECT_TRUE(model.rows().empty());
    EXPECT_FALSE(model.isSampling());
}

TEST_F(MemoryModelTest, RecordsCPUTimesEvery300SecondsForItsWholeLife) {
    make();
    settle();
    advance(299s);
    EXPECT_EQ(readings.cpuReads, 1);
    advance(1s);
    EXPECT_EQ(readings.cpuReads, 2);
    // 600 s hold two more records, at 600 s and 900 s after the start: 2 + 2 = 4.
    advance(600s);
    EXPECT_EQ(readings.cpuReads, 4);
    EXPECT_EQ(readings.processReads, 0);
}

// The background records of the first hour make a process that used no CPU idle since the model was
// made; one that kept working is not.
TEST_F(MemoryModelTest, IdleDatesComeFromTheBackgroundRecords) {
    // The manual clock stands still between this line and make(), so this is exactly the time of
    // the first record.
    const Date created = scheduler.now();
    readings.times = {{700, started, 5.0}, {701, started, 5.0}};
    auto& model = make();
    settle();
    // 12 records of 300 s cover the first hour, and with the one made at the start there are 13.
    for (int record = 1; record <= 12; ++record) {
        // Raised before the clock moves, so that the record at the end of the step sees it.
        // Process 701 goes from 5 s to 5 + 12 × 3 = 41 s, while 700 stays at 5 s.
        readings.times[1].cpuTime += 3.0;
        advance(300s);
    }
    EXPECT_EQ(readings.cpuReads, 13);
    readings.table.samples = {process(700, "/usr/bin/quiet", 50), process(701, "/usr/bin/busy", 40)};
    // process() sets a CPU time of 1 s. The samples have to continue the recorded times: unchanged
    // at 5 s for the quiet process, the latest 41 s for the busy one.
    readings.table.samples[0].cpuTime = 5.0;
    readings.table.samples[1].cpuTime = readings.times[1].cpuTime;
    model.startSampling([] { return true; });
    settle();
    ASSERT_EQ(keys(), (Keys{"pid:700", "pid:701"}));
    EXPECT_EQ(model.rows()[0].idleSince, created);
    EXPECT_EQ(model.rows()[0].usage.idleSince, created);
    EXPECT_EQ(model.rows()[1].idleSince, std::nullopt);
}

TEST_F(MemoryModelTest, SamplesWhileThePanelIsShown) {
    readings.table.samples = {process(10, "/usr/bin/tool", 5)};
    auto& model = make();
    settle();
    QSignalSpy sampling(&model, &MemoryModel::samplingChanged);
    QSignalSpy rows(&model, &MemoryModel::rowsChanged);

    model.startSampling([] { return true; });
    EXPECT_TRUE(model.isSampling());
    EXPECT_EQ(sampling.count(), 1);
    settle();
    EXPECT_EQ(readings.processReads, 1) << "a pass at once";
    EXPECT_EQ(keys(), (Keys{"pid:10"}));
    advance(2s);
    EXPECT_EQ(readings.processReads, 2);
    advance(2s);
    EXPECT_EQ(readings.processReads, 3);
    // One signal for the pass at once and one for each of the two timed passes, although the table
    // stayed the same.
    EXPECT_EQ(rows.count(), 3) << "every pass tells, changed or not";

    model.stopSampling();
    EXPECT_FALSE(model.isSampling());
    EXPECT_EQ(sampling.count(), 2);
    EXPECT_TRUE(model.rows().empty()) << "the rows are emptied at once";
    advance(10s);
    EXPECT_EQ(readings.processReads, 3);

    // A pass under way when sampling stops still fills the rows, and no other follows.
    model.startSampling([] { return true; });
    // Called before settle(), so the pass queued by the start has not delivered its result yet.
    model.stopSampling();
    EXPECT_TRUE(model.rows().empty());
    settle();
    EXPECT_EQ(keys(), (Keys{"pid:10"}));
    advance(10s);
    // The three passes from before and the one that was under way; the stopped timer adds none.
    EXPECT_EQ(readings.processReads, 4);
}

TEST_F(MemoryModelTest, StartingAgainRunsAnotherPassAndKeepsOneTimer) {
    auto& model = make();
    settle();
    model.startSampling([] { return true; });
    advance(1s);
    // The first start ran its pass at 0 s and would have run the next at 2 s. Starting again at 1
    // s runs a pass at once and moves the later ones to 3 s and 5 s, which the counts below
    // follow.
    model.startSampling([] { return true; });
    settle();
    EXPECT_EQ(readings.processReads, 2);
    advance(1s);
    EXPECT_EQ(readings.processReads, 2) << "the first timer was replaced";
    advance(1s);
    EXPECT_EQ(readings.processReads, 3);
    advance(2s);
    EXPECT_EQ(readings.processReads, 4);
}

// Sampling never runs on for a panel that is not shown: one that could not be shown at all, or one
// that went away without stopping it.
TEST_F(MemoryModelTest, SamplingStopsWhenThePanelIsNotShown) {
    readings.table.samples = {process(10, "/usr/bin/tool", 5)};
    auto& model = make();
    settle();
    QSignalSpy sampling(&model, &MemoryModel::samplingChanged);
    // The answer is not asked for before the first pass, which runs and fills the rows. The timer
    // asks two seconds later, stops the sampling and empties the rows without another pass.
    model.startSampling([] { return false; });
    settle();
    EXPECT_EQ(readings.processReads, 1);
    EXPECT_FALSE(model.rows().empty());
    advance(2s);
    EXPECT_FALSE(model.isSampling());
    EXPECT_EQ(sampling.count(), 2);
    EXPECT_TRUE(model.rows().empty());
    advance(60s);
    EXPECT_EQ(readings.processReads, 1);

    bool shown = true;
    // Captured by reference, so that the change made below is seen at the next tick. Sampling has
    // stopped by the time the variable goes out of scope.
    model.startSampling([&] { return shown; });
    advance(4s);
    // One pass from the first start, then three from this one, at 0 s, 2 s and 4 s.
    EXPECT_EQ(readings.processReads, 4);
    shown = false;
    advance(2s);
    EXPECT_FALSE(model.isSampling());
    advance(60s);
    EXPECT_EQ(readings.processReads, 4);
}

TEST_F(MemoryModelTest, PassesReportEveryPressureAndStoreOnlyChanges) {
    readings.swapUsage = {100 * MiB, 1000 * MiB};
    auto& model = make();
    settle();
    QSignalSpy pressureSignals(&model, &MemoryModel::pressureChanged);
    QSignalSpy swapSignals(&model, &MemoryModel::swapChanged);
    EXPECT_TRUE(reports.empty()) << "the first normal reading changes nothing";

    model.startSampling([] { return true; });
    settle();
    advance(2s);
    // The pass at once and the one after 2 s each report, though the pressure is the same. The
    // model's own value does not change, so no signal is sent.
    EXPECT_EQ(reports, (std::vector{MemoryPressure::normal, MemoryPressure::normal}));
    EXPECT_EQ(pressureSignals.count(), 0);
    EXPECT_EQ(swapSignals.count(), 0);

    readings.level = MemoryPressure::critical;
    readings.swapUsage = {100 * MiB, 1500 * MiB};
    // The clock has moved 4 s in all by the end of this step, less than the 5 s of the pressure
    // source, so the change can have come from a pass alone.
    advance(2s);
    EXPECT_EQ(reports.back(), MemoryPressure::critical);
    EXPECT_EQ(model.pressure(), MemoryPressure::critical);
    EXPECT_EQ(model.swap(), readings.swapUsage);
    EXPECT_EQ(pressureSignals.count(), 1);
    EXPECT_EQ(swapSignals.count(), 1);
}

TEST_F(MemoryModelTest, ThePressureSourceReportsChangesOnly) {
    auto& model = make();
    settle();
    QSignalSpy pressureSignals(&model, &MemoryModel::pressureChanged);
    advance(MemoryModel::pressureInterval);
    // The look made at the start and the one after the first interval.
    EXPECT_EQ(readings.pressureReads, 2);
    EXPECT_TRUE(reports.empty());

    readings.level = MemoryPressure::warning;
    advance(MemoryModel::pressureInterval);
    EXPECT_EQ(reports, std::vector{MemoryPressure::warning});
    EXPECT_EQ(model.pressure(), MemoryPressure::warning);
    advance(MemoryModel::pressureInterval * 3);
    // Two reads at normal, one that found the warning and three more that found the same level: 2
    // + 1 + 3 = 6, with a single report.
    EXPECT_EQ(readings.pressureReads, 6);
    EXPECT_EQ(reports.size(), 1u);
    readings.level = MemoryPressure::normal;
    advance(MemoryModel::pressureInterval);
    EXPECT_EQ(reports, (std::vector{MemoryPressure::warning, MemoryPressure::normal}));
    EXPECT_EQ(pressureSignals.count(), 2);
}

// Where the system tells when tasks stall on memory, a normal pressure is looked at when they do and
// once a minute (for the memory available, which no stall tells); above normal, every 5 s as before.
TEST_F(MemoryModelTest, WithStallEventsANormalPressureWaitsForAStall) {
    FakeMemoryStallEvents events;
    // Has to be set before make(), which passes the pointer on to the model.
    stalls = &events;
    auto& model = make();
    settle();
    EXPECT_EQ(readings.pressureReads, 1);
    // 125 ms is one step of advance(), so this stops one step before the slow look.
    advance(MemoryModel::availableMemoryInterval - 125ms);
    EXPECT_EQ(readings.pressureReads, 1) << "nothing wakes for the pressure while it is normal";
    advance(125ms);
    EXPECT_EQ(readings.pressureReads, 2) << "the slow look";

    readings.level = MemoryPressure::warning;
    advance(10s);
    events.stall();
    settle();
    EXPECT_EQ(readings.pressureReads, 3) << "a stall is looked at at once";
    EXPECT_EQ(model.pressure(), MemoryPressure::warning);
    EXPECT_EQ(reports, std::vector{MemoryPressure::warning});
    advance(MemoryModel::pressureInterval * 3);
    // Three intervals add a read each to the three made so far.
    EXPECT_EQ(readings.pressureReads, 6) << "above normal, followed every 5 s";

    readings.level = MemoryPressure::normal;
    advance(MemoryModel::pressureInterval);
    EXPECT_EQ(reports, (std::vector{MemoryPressure::warning, MemoryPressure::normal}));
    // Taken after the look that found the pressure normal again. The interval that follows must
    // add nothing to it.
    const int reads = readings.pressureReads;
    advance(MemoryModel::availableMemoryInterval - 125ms);
    EXPECT_EQ(readings.pressureReads, reads) << "back at normal, back to waiting";

    // A system without such events: the look every 5 s.
    FakeMemoryStallEvents none;
    none.available = false;
    stalls = &none;
    // The new model starts its own count: one look at the start and one for each of the two
    // intervals make 3. The level is normal, so a model waiting for stalls would have stopped at
    // 1.
    readings.pressureReads = 0;
    make();
    settle();
    advance(MemoryModel::pressureInterval * 2);
    EXPECT_EQ(readings.pressureReads, 3);
}

// At most six rows, most memory out of RAM first, never this program: neither as a single process
// nor as the application the desktop names it.
TEST_F(MemoryModelTest, RowsAreTheFirstSixWithoutThisProgram) {
    struct Case {
        std::string name;
        std::vector<ProcessSample> samples;
        Keys keys;
    };
    const AppBundle ours = bundle("org.ostrel.Ostrel", "Ostrel");
    std::vector<ProcessSample> eight;
    // The memory out of RAM falls with the process id: 100 holds 800 MiB, 101 holds 700 MiB, and
    // 107 holds 100 MiB. Six rows therefore end with 105 at 300 MiB.
    for (std::int32_t i = 0; i < 8; ++i) eight.push_back(process(100 + i, "/usr/bin/p" + std::to_string(i), 800 - 100 * i));
    // The case of two lists the smaller process first, to show that the rows are sorted. In the
    // case of our own application, process 50 has another id than this program but the same
    // bundle, and its 900 MiB must not make a row.
    const std::vector<Case> cases{
        {"eight", eight, Keys{"pid:100", "pid:101", "pid:102", "pid:103", "pid:104", "pid:105"}},
        {"two", {eight[5], eight[2]}, Keys{"pid:102", "pid:105"}},
        {"none", {}, Keys{}},
        {"own process", {process(ownPid(), "/usr/bin/ostrel", 900), eight[0], eight[1]}, Keys{"pid:100", "pid:101"}},
        {"own application",
         {process(ownPid(), "/usr/bin/ostrel", 1, ours), process(50, "/usr/bin/ostrel", 900, ours), eight[0]},
         Keys{"pid:100"}},
        {"seven besides our own", [&] {
             // With 2000 MiB this program would come first. If it were removed after the cut to
             // six, five rows would be left, so it has to go before.
             auto samples = eight;
             samples.insert(samples.begin() + 3, process(ownPid(), "/usr/bin/ostrel", 2000));
             return samples;
         }(),
         Keys{"pid:100", "pid:101", "pid:102", "pid:103", "pid:104", "pid:105"}},
    };
    auto& model = make();
    settle();
    model.startSampling([] { return true; });
    for (const auto& c : cases) {
        readings.table.samples = c.samples;
        // Asks for a pass now, without waiting for the two seconds of the timer.
        model.refresh();
        settle();
        EXPECT_EQ(keys(), c.keys) << c.name;
    }
}

TEST_F(MemoryModelTest, RowsActOnTheRunningApplicationOfTheirGroup) {
    const AppBundle editor = bundle("org.example.Editor", "Editor");
    const AppBundle mail = bundle("org.example.Mail", "Mail");
    const AppBundle sync{"sync", "Sync", "/opt/Sync.app.bundle"};
    // The two editor processes share a bundle and form one group of 200 MiB, ahead of mail with
    // 90, the agent with 80 and the helper bundle with 70. The last two samples name no
    // application.
    readings.table.samples = {process(10, "/usr/bin/editor", 100, editor), process(11, "/usr/lib/editor/helper", 100, editor),
                              process(20, "/usr/bin/mail", 90, mail), process(30, "/usr/bin/agent", 80),
                              process(40, "/opt/Sync.app.bundle/Contents/MacOS/Sync", 70)};
    // The editor is not first in this list, so taking the entry at the row's own position would
    // give the wrong one. Process 30 is listed as an application here, but its sample has no
    // bundle and its row must stay a single process.
    readings.table.applications = {running(bundle("org.example.Other", "Other"), 99), running(editor, 10),
                                   running(bundle("agent", "Agent"), 30), running(sync, 40)};
    auto& model = make();
    settle();
    model.startSampling([] { return true; });
    settle();
    // A group is keyed by the path of its bundle, a single process by its id.
    ASSERT_EQ(keys(), (Keys{editor.path, mail.path, "pid:30", "/opt/Sync.app.bundle"}));
    const auto& rows = model.rows();
    EXPECT_EQ(rows[0].app, running(editor, 10));
    EXPECT_EQ(rows[0].usage.processCount, 2);
    EXPECT_EQ(rows[1].app, std::nullopt) << "no window of it is shown";
    EXPECT_EQ(rows[2].app, std::nullopt) << "a single process is never an application";
    EXPECT_EQ(rows[3].app, std::nullopt) << "a helper bundle is not an application";
}

TEST_F(MemoryModelTest, TheIdlePreviewFakesTheFirstAndThirdRows) {
    settings.setValue(std::string(MemoryModel::previewIdleKey), SettingValue(std::string("YES")));
    auto& model = make();
    settle();
    model.startSampling([] { return true; });
    const auto refreshWith = [&](int count) {
        readings.table.samples.clear();
        // The memory falls by 1 MiB from one process to the next, so the rows keep the order in
        // which the samples are made.
        for (int i = 0; i < count; ++i) readings.table.samples.push_back(process(10 + i, "/usr/bin/p" + std::to_string(i), 90 - i));
        model.refresh();
        settle();
    };
    refreshWith(0);
    EXPECT_TRUE(model.rows().empty());
    // With two rows the first is faked and the missing third is passed over.
    refreshWith(2);
    // The clock does not move during refreshWith(), so this is also the time the pass used, and it
    // still holds after the next call.
    const Date now = scheduler.now();
    ASSERT_EQ(model.rows().size(), 2u);
    EXPECT_EQ(model.rows()[0].idleSince, now - Seconds(3 * 3600));
    EXPECT_EQ(model.rows()[0].usage.idleSince, std::nullopt) << "the group keeps its own date";
    EXPECT_EQ(model.rows()[1].idleSince, std::nullopt);
    refreshWith(4);
    EXPECT_EQ(model.rows()[0].idleSince, now - Seconds(3 * 3600));
    EXPECT_EQ(model.rows()[1].idleSince, std::nullopt);
    EXPECT_EQ(model.rows()[2].idleSince, now - Seconds(100 * 3600));
    EXPECT_EQ(model.rows()[3].idleSince, std::nullopt);
}

TEST_F(MemoryModelTest, WithoutTheIdlePreviewNoRowIsFaked) {
    auto& model = make();
    settle();
    readings.table.samples = {process(10, "/usr/bin/a", 3), process(11, "/usr/bin/b", 2), process(12, "/usr/bin/c", 1)};
    model.startSampling([] { return true; });
    settle();
    ASSERT_EQ(model.rows().size(), 3u);
    for (const auto& row : model.rows()) EXPECT_EQ(row.idleSince, std::nullopt) << row.id();
}

TEST_F(MemoryModelTest, WorkEndingAfterTheModelIsGoneIsDropped) {
    auto& model = make();
    // This start and the refresh() after it queue a pass each, which are the two reads counted
    // below.
    model.startSampling([] { return true; });
    model.refresh();
    instance.reset();
    settle();
    // Long enough for two CPU records and many sampling passes, had a timer outlived the model.
    advance(600s);
    EXPECT_EQ(readings.processReads, 2) << "the work itself ran; its results were dropped";
    EXPECT_EQ(scheduler.waitingWork(), 0u);
}

} // namespace
} // namespace ostrel

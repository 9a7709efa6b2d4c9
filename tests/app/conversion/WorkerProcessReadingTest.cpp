// How the tray reads its converter process: a process that floods it with progress reports, faster
// than the tray can read them, still leaves the event loop its turns, and only the newest report of
// each turn is told.
#include "conversion/WorkerProcess.h"

#include "ChildProcesses.h"
#include "HostileWorkerProgram.h"
#include "TemporaryDirectory.h"
#include "WaitUntil.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// The size of one progress report on the socket: its length, type, number, done and total.
constexpr std::size_t progressFrameBytes = 4 + 1 + 8 + 8 + 4;
// The most reports one turn can complete: what it reads, and the rest of a report begun before.
constexpr double reportsPerTurn = static_cast<double>(WorkerProcess::bytesPerTurn / progressFrameBytes + 1);

class WorkerProcessReadingTest : public ::testing::Test {
protected:
    // The process playing `words`, asked for one run of one file.
    void start(const std::vector<std::string>& words) {
        worker = std::make_unique<WorkerProcess>(
            hostileWorker(folder.path(), words), WorkerProcess::Limits{.memoryBytes = 1 << 30, .cpuSeconds = 600},
            [this](WorkerReply reply) {
                if (const auto* progress = std::get_if<WorkerReply::Progress>(&reply.body)) {
                    told.push_back(progress->done);
                    ++toldSinceTick;
                } else if (std::holds_alternative<WorkerReply::Outcome>(reply.body)) {
                    outcomeAfter = told.size();
                }
            },
            [this](const WorkerProcess::End& ended) { end = ended; });
        const InputFile photo{folder.path() / "photo.png", InputKind::image, "public.png"};
        worker->send(WorkerRequest{1, WorkerRequest::Run{Conversion::convert(ImageFormat::jpeg), {photo}, {}}});
    }

    TemporaryDirectory folder;
    std::unique_ptr<WorkerProcess> worker;
    std::vector<double> told;                 // the progress told, in order
    std::optional<std::size_t> outcomeAfter;  // how many reports were told before the outcome
    int toldSinceTick = 0;
    std::optional<WorkerProcess::End> end;
};

TEST_F(WorkerProcessReadingTest, AFloodOfProgressLeavesTheEventLoopItsTurnsAndEachTurnTellsItsNewestReport) {
    // 2.5 million reports, some 60 MB: more than the tray reads in the time the test takes.
    start({"flood", "2500000"});
    // A timer of the main thread that runs at every turn of its event loop.
    int ticks = 0;
    int mostPerTick = 0;
    std::optional<double> readAtTick300;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        mostPerTick = std::max(mostPerTick, toldSinceTick);
        toldSinceTick = 0;
        if (ticks == 300) readAtTick300 = told.empty() ? 0.0 : told.back();
    });
    tick.start();
    ASSERT_TRUE(waitUntil([&] { return ticks >= 300 && told.size() >= 30; }, 120s))
        << ticks << " turns, " << told.size() << " reports";
    tick.stop();
    const pid_t pid = worker->pid();
    EXPECT_FALSE(end);
    EXPECT_LT(*readAtTick300, 2'500'000) << "the turns came while the flood went on";
    EXPECT_LE(mostPerTick, 2) << "a report a turn";
    for (std::size_t i = 1; i < told.size(); ++i) {
        ASSERT_GT(told[i], told[i - 1]);
        ASSERT_LE(told[i] - told[i - 1], reportsPerTurn) << "a bounded read a turn, and its newest report told";
    }

    // Ending it does not wait for the flood either.
    worker->kill();
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }, 60s));
    EXPECT_EQ(end->cause, WorkerProcess::End::Cause::stopped);
    EXPECT_TRUE(processIsGone(pid));
}

TEST_F(WorkerProcessReadingTest, WhatAnEndedProcessLeftInItsSocketIsReadAndItsNewestReportToldBeforeItsAnswer) {
    // Some 175 KB, more than two turns read and less than the socket holds while nobody reads it.
    constexpr int reports = 7'000;
    start({"flood-answer", std::to_string(reports)});
    // The event loop does not run until the process has ended, with everything it said in the socket.
    const pid_t pid = worker->pid();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    siginfo_t exited{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &exited, WEXITED | WNOHANG | WNOWAIT) == 0 && exited.si_pid != pid &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(exited.si_pid, pid) << "it ended without the tray reading";

    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }, 60s));
    ASSERT_TRUE(outcomeAfter) << "the answer, written just before it ended, is told";
    ASSERT_EQ(*outcomeAfter, told.size());
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), static_cast<double>(reports)) << "the newest report comes before the answer";
    EXPECT_LT(told.size(), static_cast<std::size_t>(reports / 10)) << "reports read together are told as one";
    EXPECT_EQ(end->cause, WorkerProcess::End::Cause::exited) << end->detail;
}

} // namespace
} // namespace ostrel::test

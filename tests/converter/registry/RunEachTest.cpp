/*
 * Pins how runEach takes a list of files through a body, one after another. A returned path is
 * added to the saved files, an exception becomes a failure, and a stop request ends the run early.
 * Progress arrives as finished files plus the current file's fraction, with the total beside it.
 * Several tests compare the whole sequence of reports, so an extra report fails them as much as a
 * missing one.
 */
#include "registry/RunEach.h"

#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ostrel {
namespace {

using Report = std::pair<double, int>;

// Collects progress reports from any thread.
struct Recorder {
    // Guards reports while callbacks add to it; the tests read the vector without the lock, once
    // the run and its threads are done.
    std::mutex mutex;
    std::vector<Report> reports;

    // The returned callback points at this Recorder, which therefore has to outlive every copy of
    // it.
    ProgressCallback callback() {
        return [this](double done, int total) {
            std::lock_guard lock(mutex);
            reports.emplace_back(done, total);
        };
    }
};

// The paths need not exist, since the bodies in these tests use only the file name: files(2) gives
// file0.wav and file1.wav.
std::vector<InputFile> files(int n) {
    std::vector<InputFile> list;
    for (int i = 0; i < n; ++i) {
        list.push_back({"/in/file" + std::to_string(i) + ".wav", InputKind::audio, "com.microsoft.waveform-audio"});
    }
    return list;
}

std::filesystem::path output(const InputFile& file) { return "/out" / file.url.filename(); }

// An empty list still produces the opening report, so a receiver hears 0 of 0. The empty stop
// token passed last can never be stopped.
TEST(RunEachTest, NoFilesReportsZeroOfZeroOnce) {
    Recorder recorder;
    bool called = false;
    const auto outcome = runEach({}, recorder.callback(), [&](const InputFile& f, const FractionCallback&) {
        called = true;
        return output(f);
    }, {});
    EXPECT_EQ(outcome, ConversionOutcome());
    EXPECT_EQ(recorder.reports, (std::vector<Report>{{0, 0}}));
    EXPECT_FALSE(called);
}

TEST(RunEachTest, AFailingFileIsRecordedAndTheRunGoesOn) {
    Recorder recorder;
    const auto list = files(3);
    const auto outcome = runEach(list, recorder.callback(), [](const InputFile& f, const FractionCallback&) {
        if (f.url.filename() == "file1.wav") throw ConversionError::unreadableAudio();
        return output(f);
    }, {});
    EXPECT_EQ(outcome.saved, (std::vector<std::filesystem::path>{"/out/file0.wav", "/out/file2.wav"}));
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"file1.wav", "Ostrel couldn't open this sound file."}}));
    EXPECT_FALSE(outcome.cancelled);
    // A failed file counts as done: progress reaches 3 of 3 although only two files were saved.
    EXPECT_EQ(recorder.reports, (std::vector<Report>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
}

TEST(RunEachTest, ErrorsOfEveryShapeBecomeFailures) {
    const auto list = files(3);
    int call = 0;
    // The return type is spelled out because the body only throws, and would otherwise be deduced
    // as void. Progress is left empty here, so runEach must manage without a receiver.
    const auto outcome = runEach(list, {}, [&call](const InputFile&, const FractionCallback&) -> std::filesystem::path {
        switch (call++) {
        case 0: throw std::system_error(ENOSPC, std::system_category());
        case 1: throw std::runtime_error("The decoder gave up.");
        // An int carries no text of its own, so the general sentence is expected for it.
        default: throw 7;
        }
    }, {});
    ASSERT_EQ(outcome.failures.size(), 3u);
    EXPECT_EQ(outcome.failures[0].message, "No space left on device");
    EXPECT_EQ(outcome.failures[1].message, "The decoder gave up.");
    EXPECT_EQ(outcome.failures[2].message, "The operation couldn't be completed.");
}

TEST(RunEachTest, CancellationThrownByABodyStopsTheRunWithoutAFailure) {
    Recorder recorder;
    std::stop_source stop;
    const auto outcome = runEach(files(3), recorder.callback(), [&stop](const InputFile& f, const FractionCallback& fraction) {
        if (f.url.filename() == "file1.wav") {
            fraction(0.4);
            // The stop has to be requested before throwIfCancelled looks at the token; otherwise
            // nothing is thrown and the file is saved.
            stop.request_stop();  // the user cancels while the second file runs
            throwIfCancelled(stop.get_token());
        }
        return output(f);
    }, stop.get_token());
    EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{"/out/file0.wav"});
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_TRUE(outcome.cancelled);
    // One finished file plus 0.4 gives 1.4. The interrupted file gets no closing report of 2,
    // since it never finished.
    EXPECT_EQ(recorder.reports, (std::vector<Report>{{0, 3}, {1, 3}, {1.4, 3}}));
}

TEST(RunEachTest, CancellationIsTestedBeforeEachFile) {
    // Requested while the second file runs, which finishes anyway: its output counts, the third never starts.
    Recorder recorder;
    std::stop_source stop;
    std::vector<std::string> started;
    const auto outcome = runEach(files(3), recorder.callback(), [&](const InputFile& f, const FractionCallback&) {
        started.push_back(f.url.filename());
        if (started.size() == 2) stop.request_stop();
        return output(f);
    }, stop.get_token());
    EXPECT_EQ(started, (std::vector<std::string>{"file0.wav", "file1.wav"}));
    EXPECT_EQ(outcome.saved.size(), 2u);
    // No body threw here: the flag comes from the token alone, tested before the third file.
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(recorder.reports.back(), Report(2, 3));

    // Requested before the run: only the opening report.
    Recorder early;
    std::stop_source already;
    already.request_stop();
    const auto none = runEach(files(2), early.callback(), [](const InputFile& f, const FractionCallback&) {
        ADD_FAILURE() << "no file may start";
        return output(f);
    }, already.get_token());
    EXPECT_EQ(none, (ConversionOutcome{{}, {}, true}));
    EXPECT_EQ(early.reports, (std::vector<Report>{{0, 2}}));
}

TEST(RunEachTest, FractionsAreClampedToTheFileAndNeverMoveBack) {
    Recorder recorder;
    runEach(files(2), recorder.callback(), [](const InputFile& f, const FractionCallback& fraction) {
        if (f.url.filename() == "file0.wav") {
            fraction(0.5);
            fraction(0.25);  // below what was reported
            fraction(1.7);
            fraction(-0.2);
            fraction(std::numeric_limits<double>::quiet_NaN());
        } else {
            fraction(0.25);
        }
        return output(f);
    }, {});
    // Traced: 0.5 is passed on, 0.25 is dropped, 1.7 is cut to 1.0, and -0.2 and NaN leave no
    // report. The second 1 is the closing report of file0.wav, sent even though the fraction had
    // already reached it. For the next file, 0.25 becomes 1.25.
    EXPECT_EQ(recorder.reports, (std::vector<Report>{{0, 2}, {0.5, 2}, {1.0, 2}, {1, 2}, {1.25, 2}, {2, 2}}));
}

TEST(RunEachTest, ReportsFromManyThreadsArriveOneAtATimeAndInOrder) {
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<double> seen;
    const ProgressCallback progress = [&](double done, int total) {
        // fetch_add returns the count before this call, so anything but 0 means another thread is
        // still inside the callback.
        if (inside.fetch_add(1) != 0) overlapped = true;
        EXPECT_EQ(total, 2);
        seen.push_back(done);  // safe only because calls never overlap
        // Gives other threads a chance to run while this call is still inside, so that missing
        // locking is more likely to show.
        std::this_thread::yield();
        inside.fetch_sub(1);
    };
    const int perThread = 500;
    const auto outcome = runEach(files(2), progress, [&](const InputFile& f, const FractionCallback& fraction) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([fraction, t] {
                // Makes fractions that jump back as well as forward. With t = 0 they climb in
                // steps of 3/500 up to 498/500 at k = 166, then fall to 0 at k = 167, because 501
                // % 501 is 0.
                for (int k = 0; k <= perThread; ++k) fraction(static_cast<double>((k * (t + 3)) % (perThread + 1)) / perThread);
            });
        }
        // Joined before the body returns, so that all fractions are sent while their file is still
        // running.
        for (auto& thread : threads) thread.join();
        return output(f);
    }, {});
    ASSERT_EQ(outcome.saved.size(), 2u);
    EXPECT_FALSE(overlapped);
    // The opening report and one closing report for each of the two files make three, however many
    // fractions are dropped. It also keeps front() and back() off an empty vector.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 2);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](double d) { return d >= 0 && d <= 2; }));
}

TEST(RunEachTest, AFileFallsSilentOnceItIsDone) {
    // A body may keep its fraction callback (a progress task of its own, say) and call it late: while
    // the next file runs, and after the whole run. None of those reports may reach the receiver.
    Recorder recorder;
    std::vector<FractionCallback> kept;
    const auto outcome = runEach(files(2), recorder.callback(), [&](const InputFile& f, const FractionCallback& fraction) {
        if (!kept.empty()) {
            std::thread late([first = kept[0]] { first(0.9); });
            // Waits for the late call before sending 0.5, so a report that slipped through would
            // stand ahead of the 1.5 in a fixed place.
            late.join();
            fraction(0.5);
        }
        kept.push_back(fraction);
        return output(f);
    }, {});
    ASSERT_EQ(outcome.saved.size(), 2u);
    // The run has returned by now, so the kept callbacks cannot rely on anything that lived on its
    // stack.
    std::thread afterwards([&kept] { kept[0](0.75); kept[1](0.75); });
    afterwards.join();
    EXPECT_EQ(recorder.reports, (std::vector<Report>{{0, 2}, {1, 2}, {1.5, 2}, {2, 2}}));
}

} // namespace
} // namespace ostrel

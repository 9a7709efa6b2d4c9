#include "media/ProgressPacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// A pacer over a 10-second file starting at 2 s, on a clock the test moves.
struct Paced {
    std::chrono::steady_clock::time_point now{};
    std::vector<double> reports;
    ProgressPacer pacer{[this](double f) { reports.push_back(f); }, 2.0, 10.0, [this] { return now; }};
};

TEST(ProgressPacerTest, ReportsAtMostEveryFifthOfASecond) {
    Paced p;
    p.pacer.reached(3.0);  // at once: too early
    p.now += 199ms;
    p.pacer.reached(4.0);
    EXPECT_TRUE(p.reports.empty());
    p.now += 1ms;
    p.pacer.reached(4.5);  // the furthest point so far goes out
    p.now += 100ms;
    p.pacer.reached(6.0);
    p.now += 100ms;
    p.pacer.reached(5.0);  // an earlier packet after a later one: the furthest still counts
    EXPECT_EQ(p.reports, (std::vector<double>{0.25, 0.4}));
}

TEST(ProgressPacerTest, NeverMovesBackNorRepeatsNorPassesTheEnd) {
    Paced p;
    for (double seconds : {7.0, 3.0, 7.0, 30.0, 1.0, -5.0}) {
        p.now += 300ms;
        p.pacer.reached(seconds);
    }
    EXPECT_EQ(p.reports, (std::vector<double>{0.5, 1.0}));
}

TEST(ProgressPacerTest, WithoutADurationNothingIsReported) {
    std::chrono::steady_clock::time_point now{};
    std::vector<double> reports;
    ProgressPacer pacer([&](double f) { reports.push_back(f); }, 0.0, 0.0, [&] { return now; });
    for (int i = 0; i < 5; ++i) {
        now += 1s;
        pacer.reached(i);
    }
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace ostrel

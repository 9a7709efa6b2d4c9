/*
 * Checks the recognition of three quick taps of one modifier key. TapDetector is a state machine
 * fed with modifier changes and their times; it returns true on the release that completes the
 * series, and a key press or another modifier starts the count again. CommandTapFeed takes a
 * further value with each change, the seconds since a key last went down, and uses it to tell a
 * real tap from a shortcut typed while the modifier was held. Both keep state between calls, so
 * changes must be fed in order of time, and each case starts with a new object.
 */
#include "keys/CommandTapFeed.h"
#include "keys/EventFlags.h"
#include "keys/TapDetector.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

using M = TapDetector::Modifiers;

// A step of a scripted input: a modifier change at a time, or another press (key or mouse).
struct Step {
    // A press step leaves the other two fields at their defaults, because keyPressed takes neither
    // modifiers nor a time.
    enum { change, press } kind;
    M modifiers = M::none;
    double time = 0;
};
Step down(double t) { return {Step::change, M::onlyTarget, t}; }
Step up(double t) { return {Step::change, M::none, t}; }
Step other(double t) { return {Step::change, M::other, t}; }
Step press() { return {Step::press}; }

// Feeds the steps and returns the indexes of the steps that completed the gesture.
std::vector<int> run(TapDetector& detector, const std::vector<Step>& steps) {
    std::vector<int> fired;
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        const Step& s = steps[static_cast<std::size_t>(i)];
        // A press can only break a series, so it never adds an index to the result.
        if (s.kind == Step::press) detector.keyPressed();
        else if (detector.modifiersChanged(s.modifiers, s.time)) fired.push_back(i);
    }
    return fired;
}

// Times below are multiples of 1/16 s, so every difference is exact in binary floating point. The
// boundary cases use a detector whose limits are exact as well (0.25 s and 0.375 s).
TEST(TapDetectorTest, Sequences) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> fired;
    };
    // A tap counts if it is held for at most 0.3 s and released at most 0.4 s after the previous
    // release. In the first case the holds last 0.125 s and the releases are 0.25 s apart, so step
    // 5 fires. A hold from 0.25 to 0.625 lasts 0.375 s and clears the count. After a pause, with
    // releases at 0.375 and 1.125, the late tap isn't lost but becomes the first of a new series.
    const std::vector<Case> cases{
        {"three quick taps", {down(0), up(0.125), down(0.25), up(0.375), down(0.5), up(0.625)}, {5}},
        {"a fourth tap starts a new series",
         {down(0), up(0.125), down(0.25), up(0.375), down(0.5), up(0.625), down(0.75), up(0.875), down(1), up(1.125),
          down(1.25), up(1.375)},
         {5, 11}},
        {"held too long resets, the next tap is the first",
         {down(0), up(0.125), down(0.25), up(0.625), down(0.75), up(0.875), down(1), up(1.125)}, {}},
        {"held too long, then three taps",
         {down(0), up(0.5), down(0.625), up(0.75), down(0.875), up(1), down(1.125), up(1.25)}, {7}},
        {"two taps, a pause, three taps fire on the fifth",
         {down(0), up(0.125), down(0.25), up(0.375), down(1.0), up(1.125), down(1.25), up(1.375), down(1.5), up(1.625)},
         {9}},
        {"a key press between taps resets",
         {down(0), up(0.125), down(0.25), up(0.375), press(), down(0.5), up(0.625)}, {}},
        {"another combination resets",
         {down(0), up(0.125), other(0.25), up(0.3125), down(0.375), up(0.5), down(0.625), up(0.75)}, {}},
        {"repeated down reports keep the first time",
         {down(0), down(0.0625), down(0.125), up(0.25), down(0.375), up(0.5), down(0.625), up(0.75)}, {7}},
        {"a release without a press is ignored", {up(0), down(0.0625), up(0.125), up(0.1875), down(0.25), up(0.375), down(0.5), up(0.5625)}, {7}},
    };
    for (const Case& c : cases) {
        TapDetector detector(3, 0.3, 0.4);
        EXPECT_EQ(run(detector, c.steps), c.fired) << c.name;
    }
}

TEST(TapDetectorTest, BoundariesAreInclusive) {
    const double hold = 0.25, gap = 0.375, step = 0.0625;
    struct Case {
        const char* name;
        double held;
        double gapBetweenReleases;
        bool fires;
    };
    const Case cases[] = {
        {"held exactly the limit, releases exactly the gap apart", hold, gap, true},
        {"held a step longer", hold + step, gap, false},
        {"releases a step further apart", hold, gap + step, false},
    };
    for (const Case& c : cases) {
        TapDetector detector(3, hold, gap);
        bool fired = false;
        for (int tap = 0; tap < 3; ++tap) {
            // The gap is measured from release to release, not from release to the next press. At
            // both limits the releases fall at 10, 10.375 and 10.75, and each press comes 0.25 s
            // earlier.
            const double release = 10 + tap * c.gapBetweenReleases;
            EXPECT_FALSE(detector.modifiersChanged(M::onlyTarget, release - c.held)) << c.name;
            // Overwritten on each round, so what remains is the answer to the third release.
            fired = detector.modifiersChanged(M::none, release);
        }
        EXPECT_EQ(fired, c.fires) << c.name;
    }
}

TEST(TapDetectorTest, ClassifiesEventFlags) {
    EXPECT_EQ(TapDetector::classify(0), M::none);
    EXPECT_EQ(TapDetector::classify(EventFlags::command), M::onlyTarget);
    EXPECT_EQ(TapDetector::classify(EventFlags::command | EventFlags::shift), M::other);
    // Caps Lock counts as another modifier, so while it is on, command isn't seen as held alone.
    EXPECT_EQ(TapDetector::classify(EventFlags::command | EventFlags::capsLock), M::other);
    EXPECT_EQ(TapDetector::classify(EventFlags::option), M::other);
    EXPECT_EQ(TapDetector::classify(EventFlags::function), M::other);
    // Numeric pad (0x200000) and help (0x400000) are not looked at.
    EXPECT_EQ(TapDetector::classify(EventFlags::command | 0x200000 | 0x400000), M::onlyTarget);
    EXPECT_EQ(TapDetector::classify(0x200000), M::none);
}

TEST(CommandTapFeedTest, ACommandShortcutDuringAPressIsNoTap) {
    // ⌘C during the second press: the key went down 0.0625 s before the release, within the press.
    CommandTapFeed feed;
    // An age this large puts the last key press long before any of the taps.
    const double never = 1e9;
    EXPECT_FALSE(feed.modifiersChanged(M::onlyTarget, 0, never));
    EXPECT_FALSE(feed.modifiersChanged(M::none, 0.125, never));
    EXPECT_FALSE(feed.modifiersChanged(M::onlyTarget, 0.25, never));
    // The key went down at 0.375 - 0.0625 = 0.3125, after the press at 0.25, so this release is no
    // tap and the first tap is forgotten too.
    EXPECT_FALSE(feed.modifiersChanged(M::none, 0.375, 0.0625));
    // From here the age grows along with the time: 0.5 - 0.1875 is 0.3125 again, the same key
    // press. It must not spoil the later taps, so those released at 0.625, 0.875 and 1.125 make a
    // full series.
    EXPECT_FALSE(feed.modifiersChanged(M::onlyTarget, 0.5, 0.1875));
    EXPECT_FALSE(feed.modifiersChanged(M::none, 0.625, 0.3125));
    EXPECT_FALSE(feed.modifiersChanged(M::onlyTarget, 0.75, 0.4375));
    EXPECT_FALSE(feed.modifiersChanged(M::none, 0.875, 0.5625)) << "only two taps since the shortcut";
    EXPECT_FALSE(feed.modifiersChanged(M::onlyTarget, 1.0, 0.6875));
    EXPECT_TRUE(feed.modifiersChanged(M::none, 1.125, 0.8125));
}

TEST(CommandTapFeedTest, AKeyJustBeforeThePressDoesNotCount) {
    CommandTapFeed feed;
    // The last key went down 0.25 s before each release of a 0.125 s press: before the press began
    // (with 0.01 s to spare), so every press is a tap.
    bool fired = false;
    for (int tap = 0; tap < 3; ++tap) {
        const double t = tap * 0.25;
        // Both calls describe the same key press, at t - 0.125. For the second tap t is 0.25, so
        // the key went down at 0.125, before that press.
        feed.modifiersChanged(M::onlyTarget, t, 0.125);
        fired = feed.modifiersChanged(M::none, t + 0.125, 0.25);
    }
    EXPECT_TRUE(fired);
}

TEST(CommandTapFeedTest, ResetForgetsTheSeries) {
    CommandTapFeed feed;
    const double never = 1e9;
    feed.modifiersChanged(M::onlyTarget, 0, never);
    feed.modifiersChanged(M::none, 0.125, never);
    feed.modifiersChanged(M::onlyTarget, 0.25, never);
    feed.modifiersChanged(M::none, 0.375, never);
    // Two taps are counted by now; without the reset the release at 0.625 would be the third and
    // would fire.
    feed.resetDetector();
    feed.modifiersChanged(M::onlyTarget, 0.5, never);
    EXPECT_FALSE(feed.modifiersChanged(M::none, 0.625, never));
    feed.otherEvent();
    feed.modifiersChanged(M::onlyTarget, 0.75, never);
    EXPECT_FALSE(feed.modifiersChanged(M::none, 0.875, never));
}

} // namespace
} // namespace ostrel

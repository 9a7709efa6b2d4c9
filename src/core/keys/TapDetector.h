#pragma once

#include <cstdint>
#include <limits>

namespace ostrel {

// Recognises quick taps of one watched modifier key, alone, from a stream of modifier changes with
// their times in seconds.
class TapDetector {
public:
    // What the modifier keys show at one moment.
    enum class Modifiers {
        none,       // no relevant modifier is down
        onlyTarget, // the watched modifier and nothing else is down
        other,      // any other combination
    };

    // The relevant event flags: Caps Lock, Shift, ⌃, ⌥, ⌘ and Function.
    static constexpr std::uint64_t relevantFlags = 0x9F0000;
    // Classifies event flags with ⌘ as the watched modifier.
    static Modifiers classify(std::uint64_t eventFlags);

    TapDetector(int tapsNeeded, double maxHold, double maxGap)
        : tapsNeeded_(tapsNeeded), maxHold_(maxHold), maxGap_(maxGap) {}

    int tapsNeeded() const { return tapsNeeded_; }
    double maxHold() const { return maxHold_; }
    double maxGap() const { return maxGap_; }

    // Feeds one modifier state and its time; true exactly when this change completes the gesture.
    // A press held exactly `maxHold` is a tap, and releases exactly `maxGap` apart continue a series.
    bool modifiersChanged(Modifiers modifiers, double time);

    // A key or mouse press happened: abandons any press and series.
    void keyPressed();

private:
    void resetSeries();

    int tapsNeeded_;
    double maxHold_;
    double maxGap_;
    bool isDown_ = false;
    double downAt_ = 0;
    int count_ = 0;
    double lastTapAt_ = -std::numeric_limits<double>::infinity();
};

} // namespace ostrel

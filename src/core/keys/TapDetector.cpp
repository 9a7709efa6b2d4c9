/*
 * Follows one press at a time: the press is kept with its time, and its release either extends the
 * running series, starts a new one or drops it. Any other modifier combination, or a key press,
 * discards both press and series.
 */
#include "keys/TapDetector.h"

#include "keys/EventFlags.h"

namespace ostrel {

TapDetector::Modifiers TapDetector::classify(std::uint64_t eventFlags) {
    const std::uint64_t flags = eventFlags & relevantFlags;
    if (flags == 0) return Modifiers::none;
    if (flags == EventFlags::command) return Modifiers::onlyTarget;
    return Modifiers::other;
}

bool TapDetector::modifiersChanged(Modifiers modifiers, double time) {
    switch (modifiers) {
    case Modifiers::onlyTarget:
        if (isDown_) return false; // a repeated report of the same press
        isDown_ = true;
        downAt_ = time;
        return false;
    case Modifiers::other:
        isDown_ = false;
        resetSeries();
        return false;
    case Modifiers::none:
        break;
    }
    if (!isDown_) return false;
    isDown_ = false;
    const double held = time - downAt_;
    if (!(held <= maxHold_)) { // also when not comparable
        resetSeries();
        return false;
    }
    const double gap = time - lastTapAt_;
    // With maxGap_ 0.3, releases at 1.0 and 1.25 count 1 and then 2, while one at 1.6 starts again
    // at 1.
    count_ = gap <= maxGap_ ? count_ + 1 : 1;
    lastTapAt_ = time;
    if (count_ >= tapsNeeded_) {
        isDown_ = false;
        resetSeries();
        return true;
    }
    return false;
}

void TapDetector::keyPressed() {
    isDown_ = false;
    resetSeries();
}

void TapDetector::resetSeries() {
    count_ = 0;
    lastTapAt_ = -std::numeric_limits<double>::infinity();
}

} // namespace ostrel

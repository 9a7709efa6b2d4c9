#pragma once

#include "keys/TapDetector.h"

#include <optional>

namespace ostrel {

// The triple-⌘ gesture as the key monitor sees it: modifier changes and other presses go in, and a
// ⌘ press that was used for a shortcut (⌘ with another key) is not a tap. The monitor owns one and
// feeds it from the desktop's input events.
class CommandTapFeed {
public:
    static TapDetector freshDetector() { return TapDetector(3, 0.3, 0.4); }

    // A modifier change at `time` (seconds). `secondsSinceLastKeyDown` is how long ago the last
    // non-modifier key went down; when that is within the ⌘ press, the press was a shortcut.
    // True when the change completes the gesture.
    bool modifiersChanged(TapDetector::Modifiers modifiers, double time, double secondsSinceLastKeyDown);

    // A key or mouse press.
    void otherEvent() { detector_.keyPressed(); }

    // Forgets any series in progress; what the last modifier change was is kept.
    void resetDetector() { detector_ = freshDetector(); }

    const TapDetector& detector() const { return detector_; }

private:
    TapDetector detector_ = freshDetector();
    std::optional<double> commandDownAt_;
    TapDetector::Modifiers lastModifiers_ = TapDetector::Modifiers::none;
};

} // namespace ostrel

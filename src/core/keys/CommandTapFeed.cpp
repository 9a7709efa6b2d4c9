/*
 * Turns raw modifier changes into taps for the detector, first spoiling the series if a key went
 * down during the press.
 */
#include "keys/CommandTapFeed.h"

namespace ostrel {

bool CommandTapFeed::modifiersChanged(TapDetector::Modifiers modifiers, double time, double secondsSinceLastKeyDown) {
    using M = TapDetector::Modifiers;
    switch (modifiers) {
    case M::other: commandDownAt_.reset(); break;
    case M::onlyTarget:
        if (lastModifiers_ != M::onlyTarget) commandDownAt_ = time;
        break;
    case M::none:
        if (commandDownAt_) {
            const double held = time - *commandDownAt_;
            // Held from 10.0 to 10.2, a key pressed 0.1 s ago counts as a shortcut, as 0.1 < 0.21.
            if (secondsSinceLastKeyDown < held + 0.01) detector_.keyPressed();
        }
        commandDownAt_.reset();
        break;
    }
    const bool fired = detector_.modifiersChanged(modifiers, time);
    lastModifiers_ = modifiers;
    return fired;
}

} // namespace ostrel

/*
 * Turns the reason the converter could not start into one sentence, filled in with the program's
 * name or the system's text where the reason uses them.
 */
#include "conversion/ConverterUnavailable.h"

namespace ostrel {

std::string ConverterUnavailable::message() const {
    std::string why;
    switch (reason) {
    case Reason::missing: why = program + " is missing"; break;
    case Reason::notPermitted: why = "permission denied"; break;
    case Reason::failed: why = systemText.empty() ? "it failed to start" : systemText; break;
    case Reason::endedAtStart: why = "it ended as it started"; break;
    case Reason::silent: why = "it didn't answer in time"; break;
    case Reason::otherVersion: why = "it belongs to another version of Ostrel"; break;
    case Reason::misspoke: why = "it answered in a way Ostrel doesn't understand"; break;
    }
    // The full stop is added here, so each case above gives a bare clause without one.
    return "Ostrel couldn't start its converter: " + why + ".";
}

} // namespace ostrel

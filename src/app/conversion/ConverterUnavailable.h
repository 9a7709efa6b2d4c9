#pragma once

#include <string>

namespace ostrel {

// Why the converter cannot take any work: its process could not start.
struct ConverterUnavailable {
    enum class Reason {
        missing,       // there is no program where the converter should be
        notPermitted,  // the program may not be run
        failed,        // starting it failed otherwise (`systemText` says how)
        endedAtStart,  // it ended before it said it was ready
        silent,        // it did not say it was ready within the start time
        otherVersion,  // it speaks another version of the protocol
        misspoke,      // its first words were not the protocol
    };

    Reason reason = Reason::failed;
    std::string program;     // the program's file name
    std::string systemText;  // the system's description of the error, for `failed`

    // The converter's message for it, in the style of its other messages: "Ostrel couldn't start its
    // converter: permission denied."
    std::string message() const;

    bool operator==(const ConverterUnavailable&) const = default;
};

} // namespace ostrel

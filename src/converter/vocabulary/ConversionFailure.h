#pragma once

#include <string>

namespace ostrel {

// One input file that failed: its file name and the message shown to the user.
struct ConversionFailure {
    std::string fileName;
    std::string message;

    bool operator==(const ConversionFailure&) const = default;
};

} // namespace ostrel

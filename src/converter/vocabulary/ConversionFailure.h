#pragma once

#include <string>

namespace ostrel {

// One input file that failed: its file name and the message shown to the user, with what the
// failing library said for the log.
struct ConversionFailure {
    std::string fileName;
    std::string message;
    std::string detail = {};  // not shown, and not compared

    bool operator==(const ConversionFailure& other) const {
        return fileName == other.fileName && message == other.message;
    }
};

} // namespace ostrel

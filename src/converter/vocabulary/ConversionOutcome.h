#pragma once

#include "vocabulary/ConversionFailure.h"
#include "vocabulary/InputFile.h"

#include <exception>
#include <filesystem>
#include <vector>

namespace ostrel {

// What one run produced.
struct ConversionOutcome {
    std::vector<std::filesystem::path> saved;  // the files written, in the order they were written
    std::vector<ConversionFailure> failures;   // in the order they occurred
    bool cancelled = false;                    // the run stopped early because it was cancelled

    // Records that `file` failed with `error`: the file's name and the error's message for the user.
    void fail(const InputFile& file, const std::exception& error);
    void fail(const InputFile& file, const std::exception_ptr& error);

    bool operator==(const ConversionOutcome&) const = default;
};

// The text a failure shows for `error`: a conversion error's message; for a system error, the
// system's description of its error code; for any other exception, its own text.
std::string failureMessage(const std::exception& error);

} // namespace ostrel

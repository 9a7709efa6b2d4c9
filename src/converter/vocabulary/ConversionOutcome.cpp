/*
 * Turns exceptions into the failure records of a run. Both fail() overloads append one entry with
 * the file's name, taking the message from failureMessage() where there is a standard exception
 * and a generic sentence where there is none.
 */
#include "vocabulary/ConversionOutcome.h"

#include "vocabulary/ConversionError.h"
#include "vocabulary/FileNames.h"

#include <system_error>

namespace ostrel {

namespace {

// Shown for a failure that carries no text at all.
constexpr const char* genericFailure = "The operation couldn't be completed.";

} // namespace

std::string failureMessage(const std::exception& error) {
    if (const auto* conversionError = dynamic_cast<const ConversionError*>(&error)) {
        return conversionError->errorDescription();
    }
    if (const auto* systemError = dynamic_cast<const std::system_error*>(&error)) {
        // The code's message is used rather than what(), which may add a prefix or paths to the
        // system's description.
        std::string text = systemError->code().message();
        if (!text.empty()) return text;
    }
    std::string text = error.what();
    return text.empty() ? genericFailure : text;
}

void ConversionOutcome::fail(const InputFile& file, const std::exception& error) {
    const auto* conversionError = dynamic_cast<const ConversionError*>(&error);
    failures.push_back({lastPathComponent(file.url), failureMessage(error),
                        conversionError ? conversionError->detail() : std::string()});
}

void ConversionOutcome::fail(const InputFile& file, const std::exception_ptr& error) {
    try {
        // Rethrowing is the way to look inside an exception_ptr. A null pointer skips the throw
        // and, like an exception not derived from std::exception, ends at the generic entry below.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        fail(file, e);
        return;
    } catch (...) {
    }
    failures.push_back({lastPathComponent(file.url), genericFailure});
}

} // namespace ostrel

/*
 * Pins how a ConversionOutcome records a failed file: fail takes the file with an exception or an
 * exception pointer and appends the file's name and a message for the user. Recording a failure
 * leaves the saved files and the cancelled flag alone. The last test covers equality.
 */
#include "vocabulary/ConversionError.h"
#include "vocabulary/ConversionOutcome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace ostrel {
namespace {

// The inner dot shows that the whole last path component is kept, extension included, and only the
// folders are dropped.
const InputFile file{"/home/ann/Pictures/holiday.large.png", InputKind::image, "public.png"};

TEST(ConversionOutcomeTest, FailRecordsTheFileNameAndTheUsersMessage) {
    ConversionOutcome outcome;
    outcome.fail(file, ConversionError::unreadableImage());
    // Only the text of the error code is expected; the "pwrite" given as context must not reach
    // the user.
    outcome.fail(file, std::system_error(EIO, std::system_category(), "pwrite"));
    outcome.fail(file, std::filesystem::filesystem_error("copy", std::make_error_code(std::errc::no_such_file_or_directory)));
    outcome.fail(file, std::runtime_error("Decoder gave up."));
    const std::vector<ConversionFailure> expected{
        {"holiday.large.png", "Ostrel couldn't read this image."},
        {"holiday.large.png", "Input/output error"},
        {"holiday.large.png", "No such file or directory"},
        {"holiday.large.png", "Decoder gave up."},
    };
    EXPECT_EQ(outcome.failures, expected);
    EXPECT_TRUE(outcome.saved.empty());
    EXPECT_FALSE(outcome.cancelled);
}

TEST(ConversionOutcomeTest, FailFromAnExceptionPointerKeepsTheMessageAndCopesWithAnything) {
    ConversionOutcome outcome;
    outcome.fail(file, std::make_exception_ptr(ConversionError::cannotFit("1 MB")));
    outcome.fail(file, std::make_exception_ptr(42));
    // A null pointer must not be rethrown, so fail has to catch this case before it looks for a
    // message.
    outcome.fail(file, std::exception_ptr());
    ASSERT_EQ(outcome.failures.size(), 3u);
    EXPECT_EQ(outcome.failures[0].message, "Couldn't get it under 1 MB without making it tiny; nothing was saved.");
    EXPECT_EQ(outcome.failures[1].message, "The operation couldn't be completed.");
    EXPECT_EQ(outcome.failures[2].message, "The operation couldn't be completed.");
}

TEST(ConversionOutcomeTest, EqualityOverAllFields) {
    const ConversionOutcome empty;
    // The fields are saved, failures and cancelled, in that order; each unequal line below changes
    // just one.
    EXPECT_EQ(empty, (ConversionOutcome{{}, {}, false}));
    EXPECT_NE(empty, (ConversionOutcome{{}, {}, true}));
    EXPECT_NE(empty, (ConversionOutcome{{"/a"}, {}, false}));
    EXPECT_NE(empty, (ConversionOutcome{{}, {{"a", "b"}}, false}));
}

} // namespace
} // namespace ostrel

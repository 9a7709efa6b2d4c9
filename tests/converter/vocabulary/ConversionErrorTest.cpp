/*
 * Pins the sentences users read for conversion errors, and the rules for comparing those errors.
 * Errors are built by named functions, some of which take a payload that is worked into the
 * message. The first test checks the wording through both accessors, the second checks that case
 * and payload together decide equality.
 */
#include "vocabulary/ConversionError.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

TEST(ConversionErrorTest, MessagesWordForWord) {
    // The escapes are the UTF-8 bytes of curly quotation marks. The literals are split after \x9C
    // because a hex escape takes in every hex digit that follows: the E of Exports or the D of
    // Desktop would otherwise become part of it.
    const std::vector<std::pair<ConversionError, std::string>> rows{
        {ConversionError::encodingFailed("PNG"), "Ostrel couldn't save it as PNG."},
        {ConversionError::cannotFit("500 KB"),
         "Couldn't get it under 500 KB without making it tiny; nothing was saved."},
        {ConversionError::folderMissing("Exports"),
         "The folder \xE2\x80\x9C"
         "Exports\xE2\x80\x9D is gone. Choose another one in Settings."},
        {ConversionError::cannotWrite("Desktop", "the disk is full"),
         "Can't save in \xE2\x80\x9C"
         "Desktop\xE2\x80\x9D: the disk is full. Choose another folder in Settings."},
        {ConversionError::unreadableImage(), "Ostrel couldn't read this image."},
        {ConversionError::unreadableSVG(), "Ostrel couldn't draw this SVG."},
        {ConversionError::unreadablePDF(), "Ostrel couldn't open this PDF."},
        {ConversionError::lockedPDF(), "This PDF is locked with a password."},
        {ConversionError::emptyPDF(), "This PDF has no pages."},
        {ConversionError::unreadableVideo(), "Ostrel couldn't open this video."},
        {ConversionError::unreadableAudio(), "Ostrel couldn't open this sound file."},
        {ConversionError::unreadableDocument(), "Ostrel couldn't read this document."},
        {ConversionError::protectedMedia(), "This file is copy protected, so it can't be converted."},
        {ConversionError::noSound(), "This video has no sound."},
        {ConversionError::noPicture(), "This file has no picture to make a GIF from."},
        {ConversionError::emptyDocument(), "This document has no text."},
        {ConversionError::noTextInPDF(), "This PDF has no text to copy. It may be scanned pages."},
        {ConversionError::damagedPDF(), "This PDF is damaged."},
        {ConversionError::documentTooLong(), "This document is too long to make a PDF of: more than 10,001 pages."},
    };
    for (const auto& [error, message] : rows) {
        EXPECT_EQ(error.errorDescription(), message);
        // Compares the characters, not the pointers, so what() has to give the same text as
        // errorDescription().
        EXPECT_STREQ(error.what(), message.c_str());
    }
}

TEST(ConversionErrorTest, EqualityBySameCaseAndPayloads) {
    EXPECT_EQ(ConversionError::cannotWrite("a", "permission denied"),
              ConversionError::cannotWrite("a", "permission denied"));
    // Same folder, different reason: the second payload counts too.
    EXPECT_NE(ConversionError::cannotWrite("a", "permission denied"),
              ConversionError::cannotWrite("a", "the disk is full"));
    EXPECT_NE(ConversionError::cannotWrite("a", "x"), ConversionError::cannotWrite("b", "x"));
    EXPECT_NE(ConversionError::encodingFailed("PNG"), ConversionError::encodingFailed("JPG"));
    // Both name "x" and the reason is empty, so only the case is left to tell them apart.
    EXPECT_NE(ConversionError::folderMissing("x"), ConversionError::cannotWrite("x", ""));
    // Two separately built errors without a payload are equal, so equality does not depend on
    // being the same object.
    EXPECT_EQ(ConversionError::noSound(), ConversionError::noSound());
    EXPECT_NE(ConversionError::noSound(), ConversionError::noPicture());
    const auto error = ConversionError::cannotWrite("Movies", "the disk is read-only");
    EXPECT_EQ(error.caseOf(), ConversionError::Case::cannotWrite);
    // The first argument comes back as the subject and the second as the reason; swapping them
    // would still compile, as both are text.
    EXPECT_EQ(error.subject(), "Movies");
    EXPECT_EQ(error.reason(), "the disk is read-only");
}

} // namespace
} // namespace ostrel

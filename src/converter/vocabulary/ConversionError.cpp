/*
 * Builds conversion errors together with the text the user reads. The named constructors hand a
 * case and its payload to the private constructor, which has describe() write the message at once
 * and keeps it, so errorDescription() and what() only return stored text. What a library said is
 * attached afterwards with withDetail(), apart from the message.
 */
#include "vocabulary/ConversionError.h"

namespace ostrel {

namespace {

std::string describe(ConversionError::Case c, const std::string& subject, const std::string& reason) {
    using Case = ConversionError::Case;
    // There is no default, so a compiler can warn when a new case has no message.
    switch (c) {
    case Case::encodingFailed: return "Ostrel couldn't save it as " + subject + ".";
    case Case::cannotFit:
        return "Couldn't get it under " + subject + " without making it tiny; nothing was saved.";
    case Case::folderMissing: return "The folder \u201C" + subject + "\u201D is gone. Choose another one in Settings.";
    case Case::cannotWrite:
        // The reason is set between a colon and a full stop, so it should come without a full stop
        // of its own: "disk full" reads as "disk full. Choose another folder in Settings."
        return "Can't save in \u201C" + subject + "\u201D: " + reason + ". Choose another folder in Settings.";
    case Case::unreadableImage: return "Ostrel couldn't read this image.";
    case Case::unreadableSVG: return "Ostrel couldn't draw this SVG.";
    case Case::unreadablePDF: return "Ostrel couldn't open this PDF.";
    case Case::lockedPDF: return "This PDF is locked with a password.";
    case Case::emptyPDF: return "This PDF has no pages.";
    case Case::unreadableVideo: return "Ostrel couldn't open this video.";
    case Case::unreadableAudio: return "Ostrel couldn't open this sound file.";
    case Case::unreadableDocument: return "Ostrel couldn't read this document.";
    case Case::protectedMedia: return "This file is copy protected, so it can't be converted.";
    case Case::noSound: return "This video has no sound.";
    case Case::noPicture: return "This file has no picture to make a GIF from.";
    case Case::emptyDocument: return "This document has no text.";
    case Case::noTextInPDF: return "This PDF has no text to copy. It may be scanned pages.";
    case Case::damagedPDF: return "This PDF is damaged.";
    case Case::documentTooLong: return "This document is too long to make a PDF of: more than 10,001 pages.";
    }
    return {};
}

} // namespace

// The message is made from the members, not the parameters, which have been moved from by then.
// This needs case_, subject_ and reason_ declared before description_, since members are
// initialised in declaration order.
ConversionError::ConversionError(Case c, std::string subject, std::string reason)
    : case_(c), subject_(std::move(subject)), reason_(std::move(reason)),
      description_(describe(case_, subject_, reason_)) {}

ConversionError ConversionError::withDetail(std::string detail) const {
    // Works on a copy, so this error stays as it was; the copy still compares equal to it, as
    // operator== leaves the detail out.
    ConversionError error = *this;
    error.detail_ = std::move(detail);
    return error;
}

ConversionError ConversionError::encodingFailed(std::string formatName) {
    return ConversionError(Case::encodingFailed, std::move(formatName));
}

ConversionError ConversionError::cannotFit(std::string sizeTitle) {
    return ConversionError(Case::cannotFit, std::move(sizeTitle));
}

ConversionError ConversionError::folderMissing(std::string folderName) {
    return ConversionError(Case::folderMissing, std::move(folderName));
}

ConversionError ConversionError::cannotWrite(std::string folderName, std::string reason) {
    return ConversionError(Case::cannotWrite, std::move(folderName), std::move(reason));
}

} // namespace ostrel

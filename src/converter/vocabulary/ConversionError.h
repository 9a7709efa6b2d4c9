#pragma once

#include <exception>
#include <string>

namespace ostrel {

// The failure of one file's conversion, with the message the user sees.
class ConversionError : public std::exception {
public:
    enum class Case {
        encodingFailed,
        cannotFit,
        folderMissing,
        cannotWrite,
        unreadableImage,
        unreadableSVG,
        unreadablePDF,
        lockedPDF,
        emptyPDF,
        unreadableVideo,
        unreadableAudio,
        unreadableDocument,
        protectedMedia,
        noSound,
        noPicture,
        emptyDocument,
        noTextInPDF,
        damagedPDF,
        documentTooLong,
    };

    // `formatName` as the user knows it: "PNG", "GIF", "MP4", "Word", …
    static ConversionError encodingFailed(std::string formatName);
    // `sizeTitle` as offered: "500 KB", …
    static ConversionError cannotFit(std::string sizeTitle);
    static ConversionError folderMissing(std::string folderName);
    static ConversionError cannotWrite(std::string folderName, std::string reason);
    static ConversionError unreadableImage() { return ConversionError(Case::unreadableImage); }
    static ConversionError unreadableSVG() { return ConversionError(Case::unreadableSVG); }
    static ConversionError unreadablePDF() { return ConversionError(Case::unreadablePDF); }
    static ConversionError lockedPDF() { return ConversionError(Case::lockedPDF); }
    static ConversionError emptyPDF() { return ConversionError(Case::emptyPDF); }
    static ConversionError unreadableVideo() { return ConversionError(Case::unreadableVideo); }
    static ConversionError unreadableAudio() { return ConversionError(Case::unreadableAudio); }
    static ConversionError unreadableDocument() { return ConversionError(Case::unreadableDocument); }
    static ConversionError protectedMedia() { return ConversionError(Case::protectedMedia); }
    static ConversionError noSound() { return ConversionError(Case::noSound); }
    static ConversionError noPicture() { return ConversionError(Case::noPicture); }
    static ConversionError emptyDocument() { return ConversionError(Case::emptyDocument); }
    static ConversionError noTextInPDF() { return ConversionError(Case::noTextInPDF); }
    // A PDF that opens but whose pages cannot be found (its page tree is broken or loops).
    static ConversionError damagedPDF() { return ConversionError(Case::damagedPDF); }
    // A document that needs more pages than a PDF is typeset on.
    static ConversionError documentTooLong() { return ConversionError(Case::documentTooLong); }

    Case caseOf() const { return case_; }

    // The payloads: the format name of `encodingFailed`, the size title of `cannotFit`, the folder
    // name of `folderMissing` and `cannotWrite`; empty for the other cases.
    const std::string& subject() const { return subject_; }
    // The reason of `cannotWrite`; empty for the other cases.
    const std::string& reason() const { return reason_; }

    // What the library that failed said about it, for the log; never shown to the user and no part of
    // the error's identity. Empty when there is nothing to add.
    const std::string& detail() const { return detail_; }
    // This error with `detail` attached.
    ConversionError withDetail(std::string detail) const;

    // The message for the user.
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const ConversionError& other) const {
        return case_ == other.case_ && subject_ == other.subject_ && reason_ == other.reason_;
    }

private:
    explicit ConversionError(Case c, std::string subject = {}, std::string reason = {});

    Case case_;
    std::string subject_;
    std::string reason_;
    std::string description_;
    std::string detail_;
};

} // namespace ostrel

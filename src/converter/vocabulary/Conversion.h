#pragma once

#include "base/Hash.h"
#include "vocabulary/AudioFormat.h"
#include "vocabulary/DocumentOutput.h"
#include "vocabulary/ImageFormat.h"
#include "vocabulary/SizeLimit.h"
#include "vocabulary/VideoSize.h"

#include <optional>
#include <variant>
#include <vector>

namespace ostrel {

// The conversion to perform: one of twelve cases, some with a payload. Built only through the
// named constructors, so a case always carries the payload it needs.
class Conversion {
public:
    enum class Case {
        convert,      // each image or SVG to another raster format
        fitUnder,     // each image shrunk until its file is no larger than the limit
        combinePDF,   // all images into one PDF
        animatedGIF,  // all images into one looping GIF
        pdfPages,     // every page of every PDF to an image
        pdfToWord,    // the text of each PDF to a Word file
        videoToMP4,   // each video to MP4
        videoResize,  // each video scaled down to the preset
        videoToGIF,   // the start of each video to an animated GIF
        extractAudio, // the sound track of each video to M4A
        audio,        // each sound file to the format
        document,     // each document to PDF or plain text
    };

    static Conversion convert(ImageFormat format) { return {Case::convert, format}; }
    static Conversion fitUnder(SizeLimit limit) { return {Case::fitUnder, limit}; }
    static Conversion combinePDF() { return {Case::combinePDF, std::monostate{}}; }
    static Conversion animatedGIF() { return {Case::animatedGIF, std::monostate{}}; }
    static Conversion pdfPages(ImageFormat format) { return {Case::pdfPages, format}; }
    static Conversion pdfToWord() { return {Case::pdfToWord, std::monostate{}}; }
    static Conversion videoToMP4() { return {Case::videoToMP4, std::monostate{}}; }
    static Conversion videoResize(VideoSize size) { return {Case::videoResize, size}; }
    static Conversion videoToGIF() { return {Case::videoToGIF, std::monostate{}}; }
    static Conversion extractAudio() { return {Case::extractAudio, std::monostate{}}; }
    static Conversion audio(AudioFormat format) { return {Case::audio, format}; }
    static Conversion document(DocumentOutput output) { return {Case::document, output}; }

    Case caseOf() const { return case_; }

    // The payload of `convert` and `pdfPages`.
    std::optional<ImageFormat> imageFormat() const { return get<ImageFormat>(); }
    // The payload of `fitUnder`.
    std::optional<SizeLimit> sizeLimit() const { return get<SizeLimit>(); }
    // The payload of `videoResize`.
    std::optional<VideoSize> videoSize() const { return get<VideoSize>(); }
    // The payload of `audio`.
    std::optional<AudioFormat> audioFormat() const { return get<AudioFormat>(); }
    // The payload of `document`.
    std::optional<DocumentOutput> documentOutput() const { return get<DocumentOutput>(); }

    bool operator==(const Conversion&) const = default;

    std::size_t hash() const;

private:
    using Payload = std::variant<std::monostate, ImageFormat, SizeLimit, VideoSize, AudioFormat, DocumentOutput>;

    Conversion(Case c, Payload payload) : case_(c), payload_(payload) {}

    template <typename T>
    std::optional<T> get() const {
        if (const T* value = std::get_if<T>(&payload_)) return *value;
        return std::nullopt;
    }

    Case case_;
    Payload payload_;
};

// Every case once for each payload that has a fixed set of values (every image format, video size,
// sound format and document output, and the preset size limits), in declaration order.
const std::vector<Conversion>& everyConversion();

} // namespace ostrel

template <>
struct std::hash<ostrel::Conversion> {
    std::size_t operator()(const ostrel::Conversion& conversion) const noexcept { return conversion.hash(); }
};

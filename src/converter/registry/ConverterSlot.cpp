/*
 * States, as three switches over enums, what belongs to each place of the converter table: its
 * name, its input kinds and its conversions. The registry compares real converters with these
 * answers when it is built, so a change here must be matched in the converter concerned, or
 * construction throws.
 */
#include "registry/ConverterSlot.h"

namespace ostrel {

std::string_view converterName(ConverterSlot slot) {
    switch (slot) {
    case ConverterSlot::image: return "ImageConverter";
    case ConverterSlot::imagesToPDF: return "ImagesToPDFConverter";
    case ConverterSlot::imagesToGIF: return "ImagesToGIFConverter";
    case ConverterSlot::pdfToWord: return "PDFToWordConverter";
    case ConverterSlot::pdfPages: return "PDFPagesConverter";
    case ConverterSlot::video: return "VideoConverter";
    case ConverterSlot::audio: return "AudioConverter";
    case ConverterSlot::document: return "DocumentConverter";
    }
    // Reached just for a value outside the enum. Without a default label, compilers can warn when
    // a new slot lacks its case.
    return "";
}

const InputKindSet& acceptedKinds(ConverterSlot slot) {
    // Static, because callers receive references that must outlive the call.
    static const InputKindSet imagesAndSVGs{InputKind::image, InputKind::svg};
    static const InputKindSet images{InputKind::image};
    static const InputKindSet pdfs{InputKind::pdf};
    static const InputKindSet videos{InputKind::video};
    static const InputKindSet sounds{InputKind::audio};
    static const InputKindSet documents{InputKind::document};
    switch (slot) {
    case ConverterSlot::image: return imagesAndSVGs;
    case ConverterSlot::imagesToPDF:
    // Unlike the image place, these two leave out svg, so a selection containing one gets no
    // offers from them.
    case ConverterSlot::imagesToGIF: return images;
    case ConverterSlot::pdfToWord:
    case ConverterSlot::pdfPages: return pdfs;
    case ConverterSlot::video: return videos;
    case ConverterSlot::audio: return sounds;
    case ConverterSlot::document: return documents;
    }
    return images;
}

ConverterSlot slotHandling(const Conversion& conversion) {
    using Case = Conversion::Case;
    switch (conversion.caseOf()) {
    case Case::convert:
    case Case::fitUnder: return ConverterSlot::image;
    case Case::combinePDF: return ConverterSlot::imagesToPDF;
    case Case::animatedGIF: return ConverterSlot::imagesToGIF;
    case Case::pdfToWord: return ConverterSlot::pdfToWord;
    case Case::pdfPages: return ConverterSlot::pdfPages;
    case Case::videoToMP4:
    case Case::videoResize:
    case Case::videoToGIF:
    // The input decides the place here: extractAudio yields sound but reads a video, and the audio
    // place accepts audio files alone.
    case Case::extractAudio: return ConverterSlot::video;
    case Case::audio: return ConverterSlot::audio;
    case Case::document: return ConverterSlot::document;
    }
    return ConverterSlot::image;
}

} // namespace ostrel

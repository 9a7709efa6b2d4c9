/*
 * Offers PDFs as text-only Word documents and carries the conversion out one file at a time. For
 * each file the target folder is settled, the styled text extracted and the whole document built
 * in memory; only then does the output writer receive it, so a failed or cancelled extraction
 * writes nothing.
 */
#include "pdf/PDFToWordConverter.h"

#include "document/DocxWriter.h"
#include "output/OutputWriter.h"
#include "pdf/PDFText.h"
#include "registry/RunEach.h"

namespace ostrel {

const InputKindSet& PDFToWordConverter::accepts() const {
    static const InputKindSet kinds{InputKind::pdf};
    return kinds;
}

std::vector<ConversionOffer> PDFToWordConverter::offers(const std::vector<InputFile>& files, std::stop_token) const {
    // Exactly one file goes under `to`; every other count goes under `eachTo`, since each PDF
    // gives a document of its own.
    return {ConversionOffer(Conversion::pdfToWord(), files.size() == 1 ? OfferGroup::to : OfferGroup::eachTo,
                            "Word, text only", "Only the text comes over. The layout and images are not kept.")};
}

bool PDFToWordConverter::handles(const Conversion& conversion) const {
    return conversion.caseOf() == Conversion::Case::pdfToWord;
}

Bytes PDFToWordConverter::word(const std::filesystem::path& file, std::stop_token stop) {
    return DocxWriter::write(PDFText::extract(file, stop));
}

ConversionOutcome PDFToWordConverter::run(const Conversion&, const std::vector<InputFile>& files,
                                          const ConversionSettings& settings, const ProgressCallback& progress,
                                          std::stop_token stop) const {
    const OutputWriter writer(*calls_);
    return runEach(
        files, progress,
        [&](const InputFile& file, const FractionCallback&) {
            // Settled before the extraction, so a folder that cannot be determined fails the file
            // before its pages are read.
            const std::filesystem::path folder = OutputWriter::directory(file.url, settings.destination);
            return writer.write(word(file.url, stop), file.baseName(), "docx", folder);
        },
        stop);
}

} // namespace ostrel

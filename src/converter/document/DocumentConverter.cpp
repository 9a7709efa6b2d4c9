/*
 * Offers and runs the conversions of documents to PDF or plain text. Each file goes from `run`
 * through `runEach` to an `OutputWriter`, whose sink takes the bytes `write` makes; `convert`
 * calls the same `write` with a sink that gathers them in memory. Within `write` one chunk is held
 * at a time. Plain text is collected whole and reaches the sink in one call, whereas a PDF goes
 * out through a `SinkDevice` while it is typeset.
 */
#include "document/DocumentConverter.h"

#include "document/PDFTypesetter.h"
#include "document/SinkDevice.h"
#include "output/OutputWriter.h"
#include "registry/RunEach.h"
#include "text/WhiteSpace.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <QTextDocument>

namespace ostrel {

namespace {

// The characters the text document marks its own structure with.
constexpr char16_t frameStart = 0xFDD0;
constexpr char16_t frameEnd = 0xFDD1;

} // namespace

const InputKindSet& DocumentConverter::accepts() const {
    static const InputKindSet kinds{InputKind::document};
    return kinds;
}

std::vector<ConversionOffer> DocumentConverter::offers(const std::vector<InputFile>& files, std::stop_token) const {
    const OfferGroup group = files.size() == 1 ? OfferGroup::to : OfferGroup::eachTo;
    return {ConversionOffer(Conversion::document(DocumentOutput::pdf), group, "PDF"),
            ConversionOffer(Conversion::document(DocumentOutput::plainText), group, "Text",
                            "Only the words, without fonts, pictures or layout.")};
}

bool DocumentConverter::handles(const Conversion& conversion) const {
    return conversion.caseOf() == Conversion::Case::document;
}

std::string DocumentConverter::characters(const QTextDocument& document, bool withPictures) {
    // Raw text keeps no-break spaces, which toPlainText would turn into ordinary ones; it also
    // keeps the structure marks, so the loop has to map them.
    const QString text = document.toRawText();
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c == QChar::ObjectReplacementCharacter && !withPictures) continue;
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == frameStart || c == frameEnd) {
            kept.append(u'\n');
        } else {
            kept.append(c);
        }
    }
    return kept.toStdString();
}

void DocumentConverter::write(const InputFile& file, DocumentOutput output, const OutputWriter::Sink& sink,
                              std::stop_token stop) const {
    Document document = reader_.read(file, stop);
    if (output == DocumentOutput::plainText) {
        // Pictures leave nothing in plain text.
        std::string text;
        // Chunks "a", "" and "b" give "a\n\nb", while empty chunks before the first text add no
        // line feed.
        while (const auto chunk = document.nextChunk()) {
            throwIfCancelled(stop);
            // Each chunk starts a new paragraph.
            if (!text.empty()) text += '\n';
            text += characters(*chunk, false);
        }
        // Tested before the sink is called, so a refused document hands over no bytes. Only the
        // test trims: the output keeps its outer white space.
        if (trimmingWhiteSpace(text).empty()) throw ConversionError::emptyDocument();
        sink(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        return;
    }
    // Declared before the typesetter that draws on it, so that it is destroyed after it.
    SinkDevice device(sink);
    PDFTypesetter typesetter(device, document.layout, QString::fromStdString(file.baseName()), PDFTypesetter::pageCap,
                             stop);
    // Pictures are content of a PDF. Each chunk is let go of before the next is read.
    bool empty = true;
    while (const auto chunk = document.nextChunk()) {
        // Once a chunk has content, `empty` stays false and later chunks are no longer scanned. A
        // picture counts as content through its U+FFFC.
        empty = empty && trimmingWhiteSpace(characters(*chunk, true)).empty();
        typesetter.add(*chunk);
    }
    // The sink may have received part of the PDF by now, so whoever owns it must discard that when
    // this throws.
    if (empty) throw ConversionError::emptyDocument();
    typesetter.finish();
    // Comes after `finish`, so that the bytes written there reach the sink too.
    device.flush();
}

Bytes DocumentConverter::convert(const InputFile& file, DocumentOutput output, std::stop_token stop) const {
    Bytes bytes;
    const auto keep = [&](std::span<const std::uint8_t> chunk) { bytes.insert(bytes.end(), chunk.begin(), chunk.end()); };
    write(file, output, keep, std::move(stop));
    return bytes;
}

ConversionOutcome DocumentConverter::run(const Conversion& conversion, const std::vector<InputFile>& files,
                                         const ConversionSettings& settings, const ProgressCallback& progress,
                                         std::stop_token stop) const {
    const auto output = conversion.documentOutput();
    // A conversion of another kind gives an empty outcome and no file is touched.
    if (conversion.caseOf() != Conversion::Case::document || !output) return {};
    // `calls_` is borrowed: the object given to the constructor must outlive this converter.
    const OutputWriter writer(*calls_);
    return runEach(
        files, progress,
        [&](const InputFile& file, const FractionCallback&) {
            const std::filesystem::path folder = OutputWriter::directory(file.url, settings.destination);
            return writer.write([&](const OutputWriter::Sink& sink) { write(file, *output, sink, stop); },
                                file.baseName(), fileExtension(*output), folder);
        },
        stop);
}

} // namespace ostrel

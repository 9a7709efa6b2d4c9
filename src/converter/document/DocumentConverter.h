#pragma once

#include "base/Bytes.h"
#include "document/DocumentReader.h"
#include "output/FileSystemCalls.h"
#include "output/OutputWriter.h"
#include "registry/FileConverter.h"

#include <string>

namespace ostrel {

// Turns each selected document (Word .docx and .doc, RTF, HTML) into a PDF typeset on the paper and
// margins it declares, or into plain UTF-8 text, beside it or in the chosen folder.
class DocumentConverter final : public FileConverter {
public:
    explicit DocumentConverter(DocumentReader reader = DocumentReader(),
                               const FileSystemCalls& calls = FileSystemCalls::system())
        : reader_(std::move(reader)), calls_(&calls) {}

    const InputKindSet& accepts() const override;
    std::vector<ConversionOffer> offers(const std::vector<InputFile>& files, std::stop_token stop) const override;
    bool handles(const Conversion& conversion) const override;
    ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files,
                          const ConversionSettings& settings, const ProgressCallback& progress,
                          std::stop_token stop) const override;

    // The document's characters in UTF-8: paragraph ends, line breaks and the bounds of tables and
    // their cells as line feeds; each picture as U+FFFC when `withPictures`, else nothing. Without
    // pictures, this is the text output.
    static std::string characters(const QTextDocument& document, bool withPictures);

    // Converts `file` to `output` and hands the bytes to `sink` as they are made: a document read in
    // chunks is typeset chunk by chunk. Throws the file's ConversionError (emptyDocument when it
    // holds no text for the output: only white space, or for plain text only pictures too, found
    // only once all its chunks are typeset), and CancellationError once `stop` is requested while it
    // is read or typeset.
    void write(const InputFile& file, DocumentOutput output, const OutputWriter::Sink& sink,
               std::stop_token stop = {}) const;

    // The bytes `write` makes, together.
    Bytes convert(const InputFile& file, DocumentOutput output, std::stop_token stop = {}) const;

private:
    DocumentReader reader_;
    const FileSystemCalls* calls_;
};

} // namespace ostrel

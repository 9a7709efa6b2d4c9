#pragma once

#include "document/Document.h"
#include "document/DocxPieces.h"
#include "document/HTMLPieces.h"
#include "document/OfficeConverter.h"
#include "vocabulary/InputFile.h"

#include <stop_token>

namespace ostrel {

// How large the pieces are that HTML and Word documents are read in.
struct DocumentPieceSizes {
    std::size_t htmlBytes = HTMLPieces::defaultPieceBytes;  // of the source
    std::size_t wordLines = DocxPieces::defaultPieceLines;  // paragraphs, line breaks and table rows
};

// Reads each kind of document the document converter takes: HTML through the text document's own
// reader and Word documents through ours, both in pieces; Word 97–2003 files through LibreOffice and
// then ours, at once; and a file of any other type (RTF) by what it holds: RTF through LibreOffice,
// HTML, else plain text.
class DocumentReader {
public:
    explicit DocumentReader(OfficeConverter office = OfficeConverter(), DocumentPieceSizes pieces = {})
        : office_(std::move(office)), pieces_(pieces) {}

    // Throws ConversionError::unreadableDocument when the file cannot be read (also when no Qt GUI
    // application runs, which text documents need), CancellationError when `stop` is requested
    // while LibreOffice works.
    Document read(const InputFile& file, std::stop_token stop = {}) const;

private:
    OfficeConverter office_;
    DocumentPieceSizes pieces_;
};

} // namespace ostrel

#pragma once

#include "document/Document.h"
#include "document/HTMLPieces.h"
#include "document/OfficeConverter.h"
#include "vocabulary/InputFile.h"

#include <stop_token>

namespace ostrel {

// Reads each kind of document the document converter takes: HTML through the text document's own
// reader, Word documents through ours, Word 97–2003 files through LibreOffice and then ours, and a
// file of any other type (RTF) by what it holds: RTF through LibreOffice, HTML, else plain text.
class DocumentReader {
public:
    // HTML is read in pieces of about `htmlPieceBytes` of its source.
    explicit DocumentReader(OfficeConverter office = OfficeConverter(),
                            std::size_t htmlPieceBytes = HTMLPieces::defaultPieceBytes)
        : office_(std::move(office)), htmlPieceBytes_(htmlPieceBytes) {}

    // Throws ConversionError::unreadableDocument when the file cannot be read (also when no Qt GUI
    // application runs, which text documents need), CancellationError when `stop` is requested
    // while LibreOffice works.
    Document read(const InputFile& file, std::stop_token stop = {}) const;

private:
    OfficeConverter office_;
    std::size_t htmlPieceBytes_;
};

} // namespace ostrel

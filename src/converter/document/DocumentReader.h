#pragma once

#include "document/Document.h"
#include "document/DocxChunks.h"
#include "document/HTMLChunks.h"
#include "document/OfficeConverter.h"
#include "vocabulary/InputFile.h"

#include <stop_token>

namespace ostrel {

// How large the chunks are that HTML and Word documents are read in.
struct DocumentChunkSizes {
    std::size_t htmlBytes = HTMLChunks::defaultChunkBytes;  // of the source
    std::size_t wordLines = DocxChunks::defaultChunkLines;  // paragraphs, line breaks and table rows
};

// Reads each kind of document the document converter takes: HTML through the text document's own
// reader and Word documents through ours, both in chunks; Word 97–2003 files through LibreOffice and
// then ours, at once; and a file of any other type (RTF) by what it holds: RTF through LibreOffice,
// HTML, else plain text.
class DocumentReader {
public:
    explicit DocumentReader(OfficeConverter office = OfficeConverter(), DocumentChunkSizes chunks = {})
        : office_(std::move(office)), chunks_(chunks) {}

    // Throws ConversionError::unreadableDocument when the file cannot be read (also when no Qt GUI
    // application runs, which text documents need), CancellationError when `stop` is requested
    // while LibreOffice works.
    Document read(const InputFile& file, std::stop_token stop = {}) const;

private:
    OfficeConverter office_;
    DocumentChunkSizes chunks_;
};

} // namespace ostrel

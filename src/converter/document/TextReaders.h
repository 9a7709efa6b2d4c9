#pragma once

#include "base/Bytes.h"
#include "document/Document.h"

namespace ostrel {

// Plain-text and HTML documents, read into text documents on A4 pages with 72-point margins.
namespace TextReaders {

// Plain text decoded as TextDecoding::plainText says. Throws ConversionError::unreadableDocument
// when it has more lines than a document may.
Document plainText(const Bytes& bytes);

// HTML decoded as TextDecoding::html says, to be read in chunks of about `chunkBytes` (HTMLChunks)
// by the text document's HTML reader, which loads nothing from outside. Throws
// ConversionError::unreadableDocument when its elements or its tables nest deeper than a document's
// may (found before it is read); its chunks throw it when they hold more paragraphs than a document
// may.
Document html(Bytes bytes, std::size_t chunkBytes);

} // namespace TextReaders

} // namespace ostrel

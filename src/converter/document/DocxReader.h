#pragma once

#include "document/Document.h"

#include <filesystem>
#include <stop_token>

namespace ostrel {

// Reads a Word document (.docx) of our own accord: its body into a text document, and the paper
// size and margins of its last section. Nothing outside the package is opened, XML entities are
// never expanded, and the package may inflate to a bounded size only.
namespace DocxReader {

// Throws ConversionError::unreadableDocument when the file is not a Word document we can read or
// passes the limits of a document, and CancellationError when `stop` is requested (it is looked at
// between paragraphs).
Document read(const std::filesystem::path& file, std::stop_token stop = {});

// The same document to be read in chunks (DocxChunks) of about `chunkLines` paragraphs each.
Document readInChunks(const std::filesystem::path& file, std::size_t chunkLines, std::stop_token stop = {});

} // namespace DocxReader

} // namespace ostrel

/*
 * Reads a document through DocxChunks, either as a single chunk with the largest possible line
 * limit or as a chunk source handed to the caller.
 */
#include "document/DocxReader.h"

#include "document/DocxChunks.h"

#include <limits>

namespace ostrel::DocxReader {

Document read(const std::filesystem::path& file, std::stop_token stop) {
    DocxChunks chunks(file, std::numeric_limits<std::size_t>::max(), std::move(stop));
    auto text = chunks.next();
    return Document{std::move(text), chunks.layout()};
}

Document readInChunks(const std::filesystem::path& file, std::size_t chunkLines, std::stop_token stop) {
    auto chunks = std::make_unique<DocxChunks>(file, chunkLines, std::move(stop));
    // Taken before the pointer is moved into the Document, after which chunks is null.
    const PageLayout layout = chunks->layout();
    return Document{nullptr, layout, std::move(chunks)};
}

} // namespace ostrel::DocxReader

#include "document/DocxReader.h"

#include "document/DocxPieces.h"

#include <limits>

namespace ostrel::DocxReader {

Document read(const std::filesystem::path& file, std::stop_token stop) {
    DocxPieces pieces(file, std::numeric_limits<std::size_t>::max(), std::move(stop));
    auto text = pieces.next();
    return Document{std::move(text), pieces.layout()};
}

Document readInPieces(const std::filesystem::path& file, std::size_t pieceLines, std::stop_token stop) {
    auto pieces = std::make_unique<DocxPieces>(file, pieceLines, std::move(stop));
    const PageLayout layout = pieces->layout();
    return Document{nullptr, layout, std::move(pieces)};
}

} // namespace ostrel::DocxReader

/*
 * Hands over `text` by move, which nulls it, so later calls reach `chunks`.
 */
#include "document/Document.h"

namespace ostrel {

std::unique_ptr<QTextDocument> Document::nextChunk() {
    if (text) return std::move(text);
    return chunks ? chunks->next() : nullptr;
}

} // namespace ostrel

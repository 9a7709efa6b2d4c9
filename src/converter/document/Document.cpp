#include "document/Document.h"

namespace ostrel {

std::unique_ptr<QTextDocument> Document::nextPiece() {
    if (text) return std::move(text);
    return pieces ? pieces->next() : nullptr;
}

} // namespace ostrel

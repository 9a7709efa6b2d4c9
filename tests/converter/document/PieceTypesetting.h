#pragma once

#include "base/Bytes.h"
#include "document/Document.h"
#include "document/PageLayout.h"

#include <cstddef>
#include <functional>

namespace ostrel::test {

// A PDF typeset from a document's pieces, and how many pieces there were.
struct TypesetPieces {
    Bytes pdf;
    std::size_t pieces = 0;
};

// Typesets every piece of `source` on pages of `layout` into one PDF; `afterEach` is called after
// each piece is added.
TypesetPieces typesetPieces(TextPieces& source, const PageLayout& layout, const std::function<void()>& afterEach = {});

} // namespace ostrel::test

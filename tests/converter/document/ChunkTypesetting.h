#pragma once

#include "base/Bytes.h"
#include "document/Document.h"
#include "document/PageLayout.h"

#include <cstddef>
#include <functional>

namespace ostrel::test {

// A PDF typeset from a document's chunks, and how many chunks there were.
struct TypesetChunks {
    Bytes pdf;
    std::size_t chunks = 0;
};

// Typesets every chunk of `source` on pages of `layout` into one PDF; `afterEach` is called after
// each chunk is added.
TypesetChunks typesetChunks(TextChunks& source, const PageLayout& layout, const std::function<void()>& afterEach = {});

} // namespace ostrel::test

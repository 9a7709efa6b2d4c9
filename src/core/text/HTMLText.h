#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace ostrel {

// How deeply the elements of HTML nest.
struct HTMLNesting {
    std::size_t elements = 0; // the deepest nesting of elements
    std::size_t tables = 0;   // the deepest nesting of tables within tables
};

// The nesting of HTML as a rich-text reader builds it, found by one pass over its tags: an opening
// tag goes one level down; an end tag closes the nearest open element of its name and whatever was
// opened inside it, and an end tag with no such element is passed over. As in HTML, a paragraph, list
// item or definition term ends an open one of its kind, a table cell ends what was opened inside
// the open row's last cell, and a row or a table section what was opened inside the table's last row.
// Void elements (br, img, …), self-closing tags, comments and the contents of script and style count
// nothing; other unclosed elements count as still open. The pass stops as soon as a nesting exceeds
// its bound in `stopAbove`. Time grows with the input times the logarithm of the depth.
HTMLNesting htmlNesting(std::string_view html, HTMLNesting stopAbove);

// The deepest nesting of elements of `htmlNesting`, stopping once it exceeds `stopAbove`.
std::size_t htmlNestingDepth(std::string_view html, std::size_t stopAbove);

// The text of HTML (UTF-8) by a single pass that drops the tags, for documents too large or too
// deeply nested to read with a full HTML reader. Comments and the contents of script, style, title
// and template are dropped; runs of white space become one space (kept as they are inside pre);
// block elements and br start a new line, table cells are separated by tabs; character references
// (numeric, and amp, lt, gt, quot, apos, nbsp) are decoded, any other is left as written. Ill-formed
// UTF-8 becomes U+FFFD. Time and memory grow linearly with the input.
std::string plainTextOfHTMLTags(std::string_view html);

} // namespace ostrel

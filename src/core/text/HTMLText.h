#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel {

// The deepest nesting of elements in HTML, counted by one pass over its tags: an opening tag goes
// one level down, a closing tag one up; void elements (br, img, …), self-closing tags, comments and
// the contents of script and style count nothing. Unclosed elements count as still open, so the
// result can only be too high. The pass stops as soon as the depth exceeds `stopAbove`.
std::size_t htmlNestingDepth(std::string_view html, std::size_t stopAbove);

// The text of HTML (UTF-8) by a single pass that drops the tags, for documents too large or too
// deeply nested to read with a full HTML reader. Comments and the contents of script, style, title
// and template are dropped; runs of white space become one space (kept as they are inside pre);
// block elements and br start a new line, table cells are separated by tabs; character references
// (numeric, and amp, lt, gt, quot, apos, nbsp) are decoded, any other is left as written. Ill-formed
// UTF-8 becomes U+FFFD. Time and memory grow linearly with the input.
std::string plainTextOfHTMLTags(std::string_view html);

} // namespace ostrel

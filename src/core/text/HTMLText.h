#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The HTML with the tables that lie within `depth` or more tables laid out as plain blocks: from such
// a table inward, the start and end tags of tables and of what only tables hold (captions, column
// groups, sections, rows and cells) become those of divisions without attributes, and where one of
// them ends by HTML's implied ends, or with elements left open inside it, the end tags are written
// out. Tags are read as htmlNesting reads them; everything else is kept as it is. Time grows with
// the input times the logarithm of the depth.
std::string htmlWithTablesAsBlocksPast(std::string_view html, std::size_t depth);

// Which elements a chunk of HTML may start with, and which may be open where it starts.
struct HTMLCutRules {
    std::span<const std::string_view> startChunk;  // lower-case names
    std::span<const std::string_view> reopen;      // lower-case names; html, head and body always may
    std::size_t reopenDepth = 16;                  // the most elements a chunk opens again
    // Lower-case names of elements a chunk may not begin with, also within the elements of `reopen`
    // that it starts with.
    std::span<const std::string_view> neverFirst = {};
};

// A place where HTML may be cut: the chunk that starts there opens the elements open there again.
struct HTMLCut {
    std::size_t offset = 0;                // of the start tag the chunk starts with
    std::vector<std::string_view> reopen;  // the start tags of the elements open there, outermost first,
                                           // without html, head and body
};

// HTML as chunks that a reader can read one after the other, each with what precedes the content.
struct HTMLOutline {
    std::size_t contentStart = 0;        // where the content begins: past the head and the body's start tag
    std::optional<std::size_t> bodyTag;  // where the body's start tag begins, when the head ends with it
    std::vector<HTMLCut> cuts;           // in order, after the content's start
};

// The outline of `html` for reading it in chunks of at least `chunkBytes` each (the last may be
// shorter): each cut lies at the first start tag of an element in `rules.startChunk` that comes
// `chunkBytes` or more after the cut before (or after the start), where every element still open
// once that start tag has ended what it ends (by the implied ends of htmlNesting) is in
// `rules.reopen`, and no more than `rules.reopenDepth` of them, and where the chunk would not begin
// with an element of `rules.neverFirst`. A chunk holds more than start tags and white space. Tags,
// comments and the contents of script and style are read as htmlNesting reads them. Time grows
// linearly with the input.
HTMLOutline htmlOutline(std::string_view html, std::size_t chunkBytes, const HTMLCutRules& rules);

// The text of HTML (UTF-8) by a single pass that drops the tags, for documents too large or too
// deeply nested to read with a full HTML reader. Comments and the contents of script, style, title
// and template are dropped; runs of white space become one space (kept as they are inside pre);
// block elements and br start a new line, table cells are separated by tabs; character references
// (numeric, and amp, lt, gt, quot, apos, nbsp) are decoded, any other is left as written. Ill-formed
// UTF-8 becomes U+FFFD. Time and memory grow linearly with the input.
std::string plainTextOfHTMLTags(std::string_view html);

} // namespace ostrel

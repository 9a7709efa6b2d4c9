#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

// Where one element stands in XML text, from its start tag to the end of its end tag.
struct XMLSpan {
    std::string_view name;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The elements within the element at `path` (names from the root, each the first element of its
// name within the one before), found by a scan that builds no tree and checks that the whole text
// nests: every end tag closes the element open, and all are closed at the end. Comments, processing
// instructions, CDATA sections and a document type declaration are passed over; attribute values may
// hold any character. Absent when the text does not nest, a tag or another construct does not end,
// or the path is not there. Time grows linearly with the text.
std::optional<std::vector<XMLSpan>> xmlChildren(std::string_view xml, const std::vector<std::string_view>& path);

} // namespace ostrel

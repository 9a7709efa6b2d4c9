#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace ostrel {

// Lengths of texts the history limits or shows are counted in user-perceived characters: extended
// grapheme clusters. Ill-formed UTF-8 sequences count as one character each.

// The number of grapheme clusters of the UTF-8 text.
std::size_t countGraphemes(std::string_view utf8);

// The first `count` grapheme clusters of the text, or the whole text when it has no more than that.
// Never cuts inside a cluster.
std::string_view prefixGraphemes(std::string_view utf8, std::size_t count);

// Calls `visit` with each grapheme cluster of the UTF-8 text in order, until it returns false.
void forEachGrapheme(std::string_view utf8, const std::function<bool(std::string_view cluster)>& visit);

} // namespace ostrel

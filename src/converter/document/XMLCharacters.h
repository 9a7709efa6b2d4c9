#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// True for the code points XML 1.0 allows in a document: tab, line feed, carriage return, and
// U+0020…U+D7FF, U+E000…U+FFFD, U+10000…U+10FFFF.
bool isXMLCharacter(char32_t c);

// The UTF-8 text without the code points XML 1.0 does not allow and without ill-formed sequences.
std::string xmlLegalText(std::string_view utf8);

} // namespace ostrel

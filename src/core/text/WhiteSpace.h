#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// Unicode white space, line breaks included (the White_Space property).
bool isWhiteSpace(char32_t c);

// The UTF-8 text without the white space and line breaks at both ends. Ill-formed bytes count as
// ordinary characters.
std::string_view trimmingWhiteSpace(std::string_view utf8);

// True when any code point of the UTF-8 text is white space or a line break.
bool containsWhiteSpace(std::string_view utf8);

// The pieces of the text between white-space characters, empty pieces dropped, joined with single
// spaces: runs of white space and line breaks become one space and both ends lose theirs. Ill-formed
// bytes count as ordinary characters.
std::string collapsingWhiteSpace(std::string_view utf8);

} // namespace ostrel

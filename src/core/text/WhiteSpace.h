#pragma once

#include <string_view>

namespace ostrel {

// Unicode white space, line breaks included (the White_Space property).
bool isWhiteSpace(char32_t c);

// The UTF-8 text without the white space and line breaks at both ends. Ill-formed bytes count as
// ordinary characters.
std::string_view trimmingWhiteSpace(std::string_view utf8);

} // namespace ostrel

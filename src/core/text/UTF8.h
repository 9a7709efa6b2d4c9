#pragma once

#include "base/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view bytes);

// The bytes as text when they are well-formed UTF-8, else absent.
std::optional<std::string> decodeUTF8(const Bytes& bytes);

// The bytes with each ill-formed sequence replaced by U+FFFD, for showing bytes that should be text.
std::string toValidUTF8(std::string_view bytes);
// The same for bytes as the clipboard or the history holds them: how every reader of a stored plain
// text reads it, so that text another program sent in a legacy encoding is still shown, edited and
// pasted as plain text.
std::string toValidUTF8(const Bytes& bytes);

// The well-formed code points of the bytes, in order; ill-formed sequences are left out.
std::u32string wellFormedCodePoints(std::string_view bytes);

// Appends the UTF-8 form of a code point; surrogates and values above U+10FFFF become U+FFFD.
void appendUTF8(std::string& out, char32_t codePoint);

} // namespace ostrel

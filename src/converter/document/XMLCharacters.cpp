/*
 * Filters text down to what XML 1.0 can carry, code point by code point.
 */
#include "document/XMLCharacters.h"

#include "text/UTF8.h"

namespace ostrel {

bool isXMLCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

std::string xmlLegalText(std::string_view utf8) {
    std::string legal;
    // Characters are only dropped, never lengthened, so the input's size is enough.
    legal.reserve(utf8.size());
    for (const char32_t c : wellFormedCodePoints(utf8)) {
        if (isXMLCharacter(c)) appendUTF8(legal, c);
    }
    return legal;
}

} // namespace ostrel

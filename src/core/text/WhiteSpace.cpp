/*
 * Tests, trims and collapses Unicode white space in UTF-8 text, with ICU decoding the bytes and
 * classifying the code points. Trimming walks inward from both ends and returns a view into the
 * caller's bytes, so the result is valid only as long as they are. The search and the collapse
 * share a forward walker that reports each character's byte range and whether it is white.
 */
#include "text/WhiteSpace.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace ostrel {

bool isWhiteSpace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

std::string_view trimmingWhiteSpace(std::string_view utf8) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());

    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    std::int32_t end = length;
    // For text that is all white space, begin has already reached end, so this loop doesn't run
    // and the view is empty.
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c;
        U8_PREV(s, begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return utf8.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

namespace {

// Calls `visit(begin, end, isWhiteSpace)` for each code point of the text; an ill-formed sequence is
// one ordinary character.
template <typename Visit>
void forEachCharacter(std::string_view utf8, Visit visit) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t begin = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        visit(static_cast<std::size_t>(begin), static_cast<std::size_t>(i), c >= 0 && u_isUWhiteSpace(c));
    }
}

} // namespace

bool containsWhiteSpace(std::string_view utf8) {
    bool found = false;
    forEachCharacter(utf8, [&](std::size_t, std::size_t, bool white) { found = found || white; });
    return found;
}

std::string collapsingWhiteSpace(std::string_view utf8) {
    std::string result;
    result.reserve(utf8.size());
    bool spaceOwed = false;
    forEachCharacter(utf8, [&](std::size_t begin, std::size_t end, bool white) {
        if (white) {
            // A space is owed only once something has been written, and is added just before the
            // next ordinary character: " a  b " gives "a b", since leading white space owes
            // nothing and the trailing one is never paid.
            spaceOwed = !result.empty();
            return;
        }
        if (spaceOwed) result += ' ';
        spaceOwed = false;
        result.append(utf8.substr(begin, end - begin));
    });
    return result;
}

} // namespace ostrel

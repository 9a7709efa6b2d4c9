/*
 * Checks, repairs and builds UTF-8 text on top of ICU's decoding macros. Validating, repairing and
 * collecting code points all run on one walker, which hands them byte ranges with a decoded value;
 * they differ only in what they do when that value is negative. Appending a single code point goes
 * the other way, from value to bytes, and doesn't use the walker.
 */
#include "text/UTF8.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

namespace ostrel {

namespace {

// U+FFFD as its three UTF-8 bytes, so one bad byte can grow to three in repaired text.
constexpr char replacementCharacter[] = "\xEF\xBF\xBD";

// Walks the bytes code point by code point; calls `visit(begin, end, codePoint)` with a negative code
// point for each ill-formed sequence (ICU's maximal subparts).
template <typename Visit>
void forEachCodePoint(std::string_view bytes, Visit visit) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        // ICU's macros take 32-bit offsets: walk the text in windows that fit.
        const auto window = static_cast<std::int32_t>(
            std::min<std::size_t>(bytes.size() - offset, std::numeric_limits<std::int32_t>::max()));
        std::int32_t i = 0;
        while (i < window) {
            const std::int32_t begin = i;
            UChar32 c;
            U8_NEXT(s + offset, i, window, c);
            // begin and i count from the start of the window, so offset is added to give visitors
            // positions in the whole input.
            visit(offset + static_cast<std::size_t>(begin), offset + static_cast<std::size_t>(i), c);
        }
        offset += static_cast<std::size_t>(window);
    }
}

} // namespace

bool isValidUTF8(std::string_view bytes) {
    bool valid = true;
    forEachCodePoint(bytes, [&](std::size_t, std::size_t, UChar32 c) {
        // One ill-formed sequence settles the answer, but the walk has no early exit and still
        // visits the rest.
        if (c < 0) valid = false;
    });
    return valid;
}

std::optional<std::string> decodeUTF8(const Bytes& bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (!isValidUTF8(text)) return std::nullopt;
    return text;
}

std::string toValidUTF8(std::string_view bytes) {
    std::string result;
    result.reserve(bytes.size());
    forEachCodePoint(bytes, [&](std::size_t begin, std::size_t end, UChar32 c) {
        if (c < 0) result += replacementCharacter;
        else result.append(bytes.substr(begin, end - begin));
    });
    return result;
}

std::string toValidUTF8(const Bytes& bytes) {
    return toValidUTF8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::u32string wellFormedCodePoints(std::string_view bytes) {
    std::u32string codePoints;
    codePoints.reserve(bytes.size());
    forEachCodePoint(bytes, [&](std::size_t, std::size_t, UChar32 c) {
        if (c >= 0) codePoints.push_back(static_cast<char32_t>(c));
    });
    return codePoints;
}

void appendUTF8(std::string& out, char32_t codePoint) {
    // Has to come first: the unsafe macro below doesn't check its input and would write ill-formed
    // bytes for these values.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        out += replacementCharacter;
        return;
    }
    char buffer[4];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(codePoint));
    out.append(buffer, static_cast<std::size_t>(length));
}

} // namespace ostrel

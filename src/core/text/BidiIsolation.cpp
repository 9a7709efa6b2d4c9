/*
 * Builds the display copy of a name and one flag in a single pass over its code points. Controls
 * become ASCII text and other bytes are copied from the source; a control or a right-to-left
 * letter sets the flag, which decides at the end whether the copy is wrapped.
 */
#include "text/BidiIsolation.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

namespace ostrel {

namespace {

bool isBidiControl(UChar32 c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isRightToLeft(UChar32 c) {
    const UCharDirection direction = u_charDirection(c);
    return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
}

constexpr std::string_view firstStrongIsolate = "\u2068";
constexpr std::string_view popDirectionalIsolate = "\u2069";

} // namespace

std::string isolatedName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    bool isolate = false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<std::int32_t>(name.size());
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t start = at;
        UChar32 c = 0;
        // Advances `at` and makes c negative for an ill-formed sequence, whose bytes are then
        // copied untouched.
        U8_NEXT(bytes, at, length, c);
        if (c >= 0 && isBidiControl(c)) {
            // Controls end at U+2069, so eight characters and the terminator fit.
            char written[16];
            std::snprintf(written, sizeof written, "<U+%04X>", static_cast<unsigned>(c));
            shown += written;
            isolate = true;
            continue;
        }
        if (c >= 0 && isRightToLeft(c)) isolate = true;
        shown.append(name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    }
    if (!isolate) return shown;
    // The name's own isolates are plain text by now, so none can close this one early.
    return std::string(firstStrongIsolate) + shown + std::string(popDirectionalIsolate);
}

} // namespace ostrel

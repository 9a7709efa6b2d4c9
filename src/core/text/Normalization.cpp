/*
 * Returns ASCII unchanged and takes other text through ICU as UTF-16 and back; where ICU cannot be
 * used or fails, the result is toValidUTF8's, which is not composed.
 */
#include "text/Normalization.h"

#include "text/UTF8.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>

namespace ostrel {

std::string composedForm(std::string_view utf8) {
    // ASCII is composed already, and most names are ASCII.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(utf8);
    }
    // ICU takes the length as a signed 32-bit integer, so a longer text would not survive the cast
    // below.
    if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return toValidUTF8(utf8);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return toValidUTF8(utf8);
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    const icu::UnicodeString composed = nfc->normalize(text, status);
    if (U_FAILURE(status)) return toValidUTF8(utf8);
    std::string result;
    composed.toUTF8String(result);
    return result;
}

} // namespace ostrel

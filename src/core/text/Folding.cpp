#include "text/Folding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <limits>

namespace ostrel {

namespace {

// Full-width and half-width forms become their ordinary counterparts: each character whose
// decomposition is tagged <wide> or <narrow> is replaced by that mapping.
icu::UnicodeString widthFolded(const icu::UnicodeString& text, const icu::Normalizer2& nfkd) {
    icu::UnicodeString result;
    for (std::int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        const auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        icu::UnicodeString mapping;
        if ((type == U_DT_WIDE || type == U_DT_NARROW) && nfkd.getRawDecomposition(c, mapping)) {
            result += mapping;
        } else {
            result += c;
        }
    }
    return result;
}

// Drops the non-spacing marks of decomposed text: accents, dots, cedillas, the kana voicing marks.
icu::UnicodeString withoutNonSpacingMarks(const icu::UnicodeString& text) {
    icu::UnicodeString result;
    for (std::int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (u_charType(c) != U_NON_SPACING_MARK) result += c;
    }
    return result;
}

} // namespace

std::string foldedForSearch(std::string_view utf8) {
    if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(utf8);

    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    // Case folding comes after width folding (full-width capitals) and before the marks are dropped,
    // because folding can itself produce marks (U+0130 folds to i and a combining dot).
    icu::UnicodeString folded = widthFolded(text, *nfkd);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    folded = withoutNonSpacingMarks(nfd->normalize(folded, status));
    folded = nfc->normalize(folded, status);
    if (U_FAILURE(status)) return std::string(utf8);

    std::string result;
    folded.toUTF8String(result);
    return result;
}

} // namespace ostrel

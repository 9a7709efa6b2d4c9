/*
 * Formats a whole number through ICU's number formatter for the locale, and falls back to plain
 * ungrouped digits if ICU reports an error.
 */
#include "locale/GroupedNumber.h"

#include <unicode/numberformatter.h>

namespace ostrel {

std::string groupedNumber(std::int64_t value, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text =
        icu::number::NumberFormatter::withLocale(locale).formatInt(value, status).toString(status);
    if (U_FAILURE(status)) return std::to_string(value);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

} // namespace ostrel

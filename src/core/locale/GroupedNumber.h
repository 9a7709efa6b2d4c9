#pragma once

#include <unicode/locid.h>

#include <cstdint>
#include <string>

namespace ostrel {

// The whole number in the locale's digits with its digit grouping: "1,204" in en_US, "1.204" in
// de_DE, "12,04,567" in en_IN. Counts that the panels show go through it.
std::string groupedNumber(std::int64_t value, const icu::Locale& locale = icu::Locale::getDefault());

} // namespace ostrel

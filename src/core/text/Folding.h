#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// The text folded for searching, independent of any locale: upper and lower case, letters with and
// without diacritics, and full-width and half-width forms all fold alike. Search texts and queries
// go through the same function, so a substring of a folded text is found by folding the query.
// Ill-formed UTF-8 reads as U+FFFD. The result is NFC.
std::string foldedForSearch(std::string_view utf8);

} // namespace ostrel

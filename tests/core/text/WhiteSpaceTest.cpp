/*
 * Checks trimming, classifying, finding and collapsing of white space by Unicode code point rather
 * than by ASCII byte. Ill-formed bytes count as ordinary text and must come through unchanged.
 */
#include "text/WhiteSpace.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(WhiteSpaceTest, TrimsUnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        std::string_view input;
        std::string_view trimmed;
    };
    // Multi-byte spaces must be removed whole, from either end, and a text of nothing but white
    // space becomes empty.
    const std::vector<Case> cases{
        {"", ""},
        {"  \t\n\r ", ""},
        {"  a b \n", "a b"},
        {"\u00a0\u2003x\u3000\u2028", "x"},
        {"\u0085x\u000b", "x"},
        {"x\u200by", "x\u200by"},  // zero-width space is not white space
        {"é ", "é"},
        {"\xff ", "\xff"},  // an ill-formed byte is kept as it is
        {" \xe2\x80", "\xe2\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(trimmingWhiteSpace(c.input), c.trimmed) << c.input;
}

TEST(WhiteSpaceTest, ClassifiesCodePoints) {
    for (char32_t c : {U' ', U'\t', U'\n', U'\r', U'\u00a0', U'\u2029', U'\u3000'}) EXPECT_TRUE(isWhiteSpace(c));
    // The zero-width space and U+FEFF are invisible but do not count as white space.
    for (char32_t c : {U'a', U'\u200b', U'\ufeff', U'0'}) EXPECT_FALSE(isWhiteSpace(c));
}

TEST(WhiteSpaceTest, FindsAndCollapsesRuns) {
    struct Case {
        std::string_view input;
        bool contains;
        std::string_view collapsed;
    };
    // Each run becomes one ASCII space, whichever characters it held, and runs at the ends
    // disappear: space, tab and line feed alone contain white space yet collapse to nothing.
    const std::vector<Case> cases{
        {"", false, ""},
        {"word", false, "word"},
        {" \t\n", true, ""},
        {"  one \t two\r\n\nthree  ", true, "one two three"},
        {"a\u00a0b\u2028c\u3000d", true, "a b c d"},
        {"a\u200bb", false, "a\u200bb"},
        {"\xff \xfe", true, "\xff \xfe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(containsWhiteSpace(c.input), c.contains) << c.input;
        EXPECT_EQ(collapsingWhiteSpace(c.input), c.collapsed) << c.input;
    }
}

} // namespace
} // namespace ostrel

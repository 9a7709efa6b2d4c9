/*
 * Checks UTF-8 validation, decoding, repair and encoding. Validation and decoding refuse
 * ill-formed input, while repair and encoding put U+FFFD in its place.
 */
#include "text/UTF8.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(UTF8Test, AcceptsOnlyWellFormedText) {
    // The last entry is U+10FFFF, the highest code point, just below the first one refused in the
    // list further down.
    for (std::string_view good : {"", "plain", "caf\u00e9", "\u20ac\U0001F600", "\xf4\x8f\xbf\xbf"}) {
        EXPECT_TRUE(isValidUTF8(good)) << good;
    }
    // The length is given because a view made from the literal alone would end at the NUL and hold
    // only "a".
    const std::string_view withNul("a\0b", 3);
    EXPECT_TRUE(isValidUTF8(withNul));
    for (std::string_view bad : {
             "\xc0\xaf",          // overlong "/"
             "\xe0\x80\xaf",      // overlong three-byte form
             "\xed\xa0\x80",      // a surrogate
             "\xf4\x90\x80\x80",  // above U+10FFFF
             "\xe2\x82",          // cut short
             "\x80",              // a lone continuation byte
             "caf\xe9",           // Latin-1
         }) {
        EXPECT_FALSE(isValidUTF8(bad)) << bad;
        EXPECT_FALSE(decodeUTF8(toBytes(bad))) << bad;
    }
    EXPECT_EQ(decodeUTF8(toBytes("\u00e9t\u00e9")), "\u00e9t\u00e9");
}

TEST(UTF8Test, ReplacesIllFormedSequences) {
    EXPECT_EQ(toValidUTF8("caf\xe9!"), "caf\uFFFD!");
    EXPECT_EQ(toValidUTF8("\xe2\x82" "x"), "\uFFFDx");  // one replacement for the cut-short sequence
    EXPECT_EQ(toValidUTF8("ok \u00e9"), "ok \u00e9");
}

TEST(UTF8Test, EncodesCodePoints) {
    std::string out;
    for (char32_t c : {U'a', U'\u00e9', U'\u20ac', U'\U0001F600'}) appendUTF8(out, c);
    EXPECT_EQ(out, "a\u00e9\u20ac\U0001F600");
    out.clear();
    // A surrogate and a value above U+10FFFF have no UTF-8 form, so each becomes one replacement
    // character.
    appendUTF8(out, 0xD800);
    appendUTF8(out, 0x110000);
    EXPECT_EQ(out, "\uFFFD\uFFFD");
}

} // namespace
} // namespace ostrel

/*
 * Checks that isolatedName() makes direction controls in a file name visible and keeps
 * right-to-left names from disturbing the text around them. The first test compares the strings
 * themselves; the second runs whole sentences through ICU's bidirectional algorithm and compares
 * the order a reader would see.
 */
#include "text/BidiIsolation.h"

#include <unicode/ubidi.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

// The text in the order it is drawn from left to right in a left-to-right paragraph, as UTF-8, with
// the formatting characters that draw nothing left out.
std::string drawnOrder(const std::string& logical) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(logical);
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    // ICU works on this buffer without copying it, so text has to stay alive and unchanged until
    // the reordered text is written.
    ubidi_setPara(bidi, text.getBuffer(), text.length(), UBIDI_LTR, nullptr, &status);
    // The extra unit leaves room for the closing zero.
    std::vector<UChar> drawn(static_cast<std::size_t>(text.length()) + 1);
    const int32_t length = ubidi_writeReordered(bidi, drawn.data(), static_cast<int32_t>(drawn.size()),
                                                UBIDI_REMOVE_BIDI_CONTROLS, &status);
    ubidi_close(bidi);
    // ICU calls do nothing once status holds an error, so one check covers both; the length below
    // is then taken as 0.
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    std::string utf8;
    icu::UnicodeString(drawn.data(), U_SUCCESS(status) ? length : 0).toUTF8String(utf8);
    return utf8;
}

TEST(BidiIsolationTest, ControlsAreWrittenOutAndNamesThatNeedItAreIsolated) {
    struct Case {
        const char* what;
        std::string name;
        std::string shown;
    };
    // Names without controls or right-to-left letters come back byte for byte, without isolate
    // marks.
    const std::vector<Case> cases{
        {"a plain name", "photo.jpg", "photo.jpg"},
        {"letters of other scripts", "Fotoğraf 写真.jpg", "Fotoğraf 写真.jpg"},
        {"an override", "photo\u202Egnp.exe", "\u2068photo<U+202E>gnp.exe\u2069"},
        {"every kind of control",
         "\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069",
         "\u2068<U+061C><U+200E><U+200F><U+202A><U+202B><U+202C><U+202D><U+202E><U+2066><U+2067><U+2068><U+2069>"
         "\u2069"},
        {"right-to-left letters", "\u05E9\u05DC\u05D5\u05DD.png", "\u2068\u05E9\u05DC\u05D5\u05DD.png\u2069"},
        {"Arabic letters", "\u0635\u0648\u0631\u0629.png", "\u2068\u0635\u0648\u0631\u0629.png\u2069"},
        {"ill-formed UTF-8 passes", "bad\xFF\xFEname", "bad\xFF\xFEname"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(isolatedName(c.name), c.shown) << c.what;
}

TEST(BidiIsolationTest, ANameCannotReverseItselfOrTheSentenceAroundIt) {
    const std::string spoof = "photo\u202Egnp.exe";
    // Everything after U+202E is drawn backwards, so "gnp.exe" appears as "exe.png". This also
    // proves that drawnOrder() can reveal the trick.
    ASSERT_EQ(drawnOrder("Saved " + spoof), "Saved photoexe.png") << "what the name passes itself off as";
    EXPECT_EQ(drawnOrder("Saved " + isolatedName(spoof)), "Saved photo<U+202E>gnp.exe");
    // An embedding the name opens and never closes would carry the message after it along.
    const std::string opened = "notes\u202B.txt";
    EXPECT_EQ(drawnOrder(isolatedName(opened) + ": The file is damaged. (and 2 more)"),
              "notes<U+202B>.txt: The file is damaged. (and 2 more)");
}

} // namespace
} // namespace ostrel

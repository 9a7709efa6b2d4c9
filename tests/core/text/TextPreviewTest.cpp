/*
 * Checks the preview of a text: the part that is shown, the line and character counts, and the
 * guess whether it looks like code. Short texts pin down the counting rules, and long ones show
 * that the counts still cover the whole text when only its beginning is shown.
 */
#include "text/TextPreview.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

// The unnamed namespace keeps this apart from the function of the same name in the HTML tests.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(TextPreviewTest, FiguresDescribeTheWholeText) {
    struct Case {
        std::string text;
        std::int64_t lines;
        std::int64_t characters;
        bool code;
        const char* why;
    };
    // Code needs at least three lines, and then either more than a quarter of them indented or
    // more symbols than lines. Lines are line feeds plus one, and a CR LF pair is a single
    // character that does not count as a line feed.
    const Case cases[] = {
        {"", 1, 0, false, "empty"},
        {"abc", 1, 3, false, "no line feed"},
        {"a\nb\n", 3, 4, false, "a final line feed adds an empty line"},
        {"\n\n", 3, 2, false, "empty lines count"},
        {"a\r\nb\r\nc", 1, 5, false, "CR LF is one character and not a line feed"},
        {"a\r\n\tb\r\n\tc", 1, 7, false, "CR LF lines: one line, never code"},
        {"{}\n;=", 2, 5, false, "two lines never look like code"},
        {"a\n\tb\nc", 3, 6, true, "one of three lines indented by a tab: 1/3 > 0.25"},
        {"a\n    b\nc", 3, 9, true, "four spaces indent"},
        {"a\n   b\nc", 3, 8, false, "three spaces do not"},
        {"a\n  \tb\nc", 3, 8, false, "a tab after spaces does not"},
        {"a\nb\nc\n\td", 4, 8, false, "one of four: exactly 0.25 is not more"},
        {"a =\nb ;\nc {}", 3, 12, true, "four symbols in three lines"},
        {"a =\nb ;\nc {", 3, 11, false, "three symbols in three lines"},
        {"a\nb\n=\u0301=\u0301==", 3, 8, false, "a symbol with a combining mark is another character"},
        {"    \u0301x\na\nb", 3, 9, false, "the fourth space carries a mark: not indented"},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1, 1, false, "one family emoji"},
    };
    for (const auto& c : cases) {
        const TextPreview preview = makeTextPreview(c.text);
        EXPECT_EQ(preview.shown, c.text) << c.why;
        EXPECT_EQ(preview.lineCount, c.lines) << c.why;
        EXPECT_EQ(preview.characterCount, c.characters) << c.why;
        EXPECT_EQ(preview.looksLikeCode, c.code) << c.why;
    }
}

TEST(TextPreviewTest, LongTextIsShownUpToTheLimitInCharacters) {
    // 150,000 characters in 30,000 lines of "abcd\n".
    const std::string lines = repeated("abcd\n", 30'000);
    const TextPreview preview = makeTextPreview(lines);
    EXPECT_EQ(preview.characterCount, 150'000);
    // The text ends in a line feed, so an empty line follows the 30,000 written ones.
    EXPECT_EQ(preview.lineCount, 30'001);
    // Each character here is one byte, so the limit of 100,000 characters is also a byte offset.
    EXPECT_EQ(preview.shown, lines.substr(0, 100'000) + "\n\u2026");

    // The cut counts characters, not bytes, and never splits one.
    const std::string accents = repeated("e\u0301", 100'001);
    // Each character is an e and a combining accent, 3 bytes in all, so the cut falls at byte
    // 300,000 and drops just one character.
    const TextPreview cut = makeTextPreview(accents);
    EXPECT_EQ(cut.characterCount, 100'001);
    EXPECT_EQ(cut.shown, repeated("e\u0301", 100'000) + "\n\u2026");

    // A text of exactly the limit is shown whole, without the ellipsis.
    const std::string exact = repeated("e\u0301", 100'000);
    EXPECT_EQ(makeTextPreview(exact).shown, exact);
}

} // namespace
} // namespace ostrel

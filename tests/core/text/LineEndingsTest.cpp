#include "text/LineEndings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

TEST(LineEndingsTest, UnifiesEveryBreakAndGivesTheTextBackByteForByte) {
    struct Case {
        std::string text;
        std::string unified;
        std::vector<LineEnding> endings;
        LineEnding dominant;
    };
    using enum LineEnding;
    const std::vector<Case> cases{
        {"", "", {}, lf},
        {"no breaks", "no breaks", {}, lf},
        {"a\r\nb\r\nc", "a\nb\nc", {crlf, crlf}, crlf},
        {"a\rb\rc\r", "a\nb\nc\n", {cr, cr, cr}, cr},
        {"a\nb\n", "a\nb\n", {lf, lf}, lf},
        // A CR and then a CR LF; an LF after that stands alone.
        {"\r\r\n\n", "\n\n\n", {cr, crlf, lf}, cr},
        {"one\r\ntwo\nthree\r\nfour\rfive", "one\ntwo\nthree\nfour\nfive", {crlf, lf, crlf, cr}, crlf},
        // On a tie the ending that comes first wins.
        {"a\nb\r\nc", "a\nb\nc", {lf, crlf}, lf},
        {"a\r\nb\nc", "a\nb\nc", {crlf, lf}, crlf},
        {"a\rb\r\nc\nd", "a\nb\nc\nd", {cr, crlf, lf}, cr},
        // Other characters, line and paragraph separators and ill-formed bytes included, are kept.
        {"\xc3\xa9\r\n\xe2\x80\xa8\xff\r", "\xc3\xa9\n\xe2\x80\xa8\xff\n", {crlf, cr}, crlf},
    };
    for (const Case& c : cases) {
        const LineEndings lines(c.text);
        EXPECT_EQ(lines.unified(), c.unified) << c.text;
        EXPECT_EQ(lines.endings(), c.endings) << c.text;
        EXPECT_EQ(lines.dominant(), c.dominant) << c.text;
        EXPECT_EQ(lines.text(), c.text);
    }
}

TEST(LineEndingsTest, BreaksAnEditLeavesAloneKeepTheirEndingsAndNewOnesTakeTheDominant) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> edits; // the editor's text after each edit, breaks as LF
        std::string expected;
    };
    const std::vector<Case> cases{
        {"a letter typed in CRLF text", "line one\r\nline two\r\nline three", {"line onex\nline two\nline three"},
         "line onex\r\nline two\r\nline three"},
        {"a line added to CR text", "a\rb", {"a\nb\n", "a\nb\nc"}, "a\rb\rc"},
        {"a line added at the end of mixed text", "one\r\ntwo\nthree\r\n", {"one\ntwo\nthree\nfour\n"},
         "one\r\ntwo\nthree\r\nfour\r\n"},
        {"a line broken in two in mixed text", "one\ntwo\r\nthree\rfour\r\n", {"one\ntw\no\nthree\nfour\n"},
         "one\ntw\r\no\r\nthree\rfour\r\n"},
        {"two lines joined in mixed text", "a\r\nb\nc\rd", {"a\nbc\nd"}, "a\r\nbc\rd"},
        {"the first line deleted", "a\nb\r\nc\rd", {"b\nc\nd"}, "b\r\nc\rd"},
        {"everything replaced", "x\r\ny\nz\r\n", {"p\nq\nr"}, "p\r\nq\r\nr"},
        {"a break typed in text without breaks", "one line", {"one\n line"}, "one\n line"},
        {"LF text stays LF", "a\nb", {"a\nb\n", "a\nb\nc\n"}, "a\nb\nc\n"},
        // Which of two equal breaks is the new one cannot be told; the first keeps its ending.
        {"an empty line inserted between equal lines", "x\r\nx\rx", {"x\nx\n\nx"}, "x\r\nx\r\r\nx"},
        {"a letter changed inside a multi-byte character", "\xc3\xa9\r\n\xc3\xa9\r", {"\xc3\xa8\n\xc3\xa9\n"},
         "\xc3\xa8\r\n\xc3\xa9\r"},
        {"nothing changed", "a\rb\r\nc", {"a\nb\nc"}, "a\rb\r\nc"},
    };
    for (const Case& c : cases) {
        LineEndings lines(c.text);
        for (const std::string& edit : c.edits) lines.edit(edit);
        EXPECT_EQ(lines.text(), c.expected) << c.name;
        EXPECT_EQ(lines.unified(), c.edits.back()) << c.name;
    }
}

} // namespace
} // namespace ostrel

#include "text/HTMLText.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ostrel {
namespace {

std::string repeated(std::string_view piece, std::size_t count) {
    std::string result;
    result.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) result += piece;
    return result;
}

TEST(HTMLTextTest, CountsTheDeepestNesting) {
    struct Case {
        const char* name;
        std::string html;
        std::size_t depth;
    };
    const std::vector<Case> cases{
        {"flat", "<p>a</p><p>b</p>", 1},
        {"nested", "<div><div><b>x</b></div></div>", 3},
        {"void and self-closing elements", "<p>a<br>b<img src=x><hr/><span/></p>", 1},
        {"unclosed elements stay open", "<li>a<li>b<li>c", 3},
        {"comments and scripts hide tags", "<p><!-- <div><div> --><script>'<div><div>'</script></p>", 1},
        {"'>' inside an attribute value", "<a title=\"x > y\"><b>z</b></a>", 2},
        {"stray closing tags", "</div></div><p></p>", 1},
        {"no tags", "just text", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(htmlNestingDepth(c.html, 1000), c.depth) << c.name;

    const std::string deep = repeated("<div>", 100'000) + "x" + repeated("</div>", 100'000);
    EXPECT_EQ(htmlNestingDepth(deep, 1'000'000), 100'000u);
    EXPECT_EQ(htmlNestingDepth(deep, 64), 65u) << "stops once past the limit";
}

TEST(HTMLTextTest, DropsTagsAndKeepsTheText) {
    struct Case {
        const char* name;
        std::string_view html;
        std::string_view text;
    };
    const std::vector<Case> cases{
        {"paragraphs and breaks", "<p>One</p><p>Two<br>three</p>", "One\nTwo\nthree"},
        {"white space collapses", "<p>  many \n\t spaces  </p>", "many spaces"},
        {"references", "a &amp; b &lt;c&gt; &#233;&#xE9; &quot;q&quot; &nbsp;x &eacute; & alone", "a & b <c> \u00e9\u00e9 \"q\"  x &eacute; & alone"},
        {"hidden content", "<head><title>T</title><style>p{}</style></head><script>if (a<b) x();</script><b>shown</b>",
         "shown"},
        {"comments", "a<!-- <p>not</p> -->b", "ab"},
        {"preformatted", "<pre>a\n  b</pre>c", "a\n  b\nc"},
        {"table cells", "<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>", "1\t2\n3"},
        {"a lone angle bracket", "1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
        {"declarations", "<!DOCTYPE html><?xml version=\"1.0\"?><p>x</p>", "x"},
        {"ill-formed UTF-8", "caf\xe9", "caf\uFFFD"},
        {"cut short inside a tag", "text<a href=\"unfinished", "text"},
    };
    for (const auto& c : cases) EXPECT_EQ(plainTextOfHTMLTags(c.html), c.text) << c.name;
}

TEST(HTMLTextTest, HostileDocumentsStayLinear) {
    // Each would cost time that grows with the square of its size if the scanner looked ahead from
    // every position; at several megabytes that would be minutes.
    const std::vector<std::string> documents{
        repeated("<div>", 1'000'000) + "deep" + repeated("</div>", 1'000'000),
        repeated("&", 4'000'000),
        repeated("<a title=\"", 500'000),
        repeated("</", 2'000'000),
        "<script>" + repeated("</scrip", 500'000),
    };
    for (const auto& html : documents) {
        const auto text = plainTextOfHTMLTags(html);
        EXPECT_LE(text.size(), html.size() * 3);
        EXPECT_LE(htmlNestingDepth(html, 10'000'000), 1'000'000u);
    }
    EXPECT_EQ(plainTextOfHTMLTags(documents[0]), "deep");
}

} // namespace
} // namespace ostrel

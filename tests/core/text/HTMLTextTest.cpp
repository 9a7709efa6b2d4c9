/*
 * Checks the HTML scanning helpers first against small inputs with known answers, then against
 * very large generated ones. The nesting counts are tested on their own and then serve to prove
 * that rewriting deep tables as blocks keeps the element depth. The outline test rebuilds the
 * chunks from the reported cuts, so a wrong offset or a wrong list of reopened tags shows up as
 * differing text. The last test reads documents of up to several megabytes under a bound on
 * processor time.
 */
#include "text/HTMLText.h"

#include <gtest/gtest.h>

#include "ThreadCPUClock.h"

#include <chrono>

namespace ostrel {
namespace {

// Reserving the full size first keeps the string from reallocating as it grows. A count of zero
// gives an empty string.
std::string repeated(std::string_view chunk, std::size_t count) {
    std::string result;
    result.reserve(chunk.size() * count);
    for (std::size_t i = 0; i < count; ++i) result += chunk;
    return result;
}

// Depth is the largest number of elements open at one time, not the number of start tags. HTML
// lets some end tags be left out, so a start tag may first close an open sibling and whatever is
// open inside it.
TEST(HTMLTextTest, CountsTheDeepestNesting) {
    struct Case {
        const char* name;
        std::string html;
        std::size_t depth;
    };
    // In the list case, counting every start tag as nested would give one ul, three li, three p
    // and a b, eight deep. Since li ends li, and p ends p together with the b inside it, at most
    // ul, li, p and b are open together, which makes 4.
    const std::vector<Case> cases{
        {"flat", "<p>a</p><p>b</p>", 1},
        {"nested", "<div><div><b>x</b></div></div>", 3},
        {"void and self-closing elements", "<p>a<br>b<img src=x><hr/><span/></p>", 1},
        {"unclosed elements stay open", "<div>a<div>b<span>c", 3},
        {"list items and paragraphs end their open sibling", "<ul><li>a<li>b<li><p>c<p><b>d<p>e</ul>", 4},
        {"definition terms end each other", "<dl><dt>a<dd>b<dt>c<dd>d</dl>", 2},
        {"a stray end tag undoes nothing", "<div></i><div></b><div>x", 3},
        {"an end tag closes what was opened inside", "<div><span><b>x</div><div>y</div>", 3},
        {"cells and rows end the ones before", "<table><tr><td>1<td><b>2<tr><td>3</table><p>x", 4},
        {"comments and scripts hide tags", "<p><!-- <div><div> --><script>'<div><div>'</script></p>", 1},
        {"'>' inside an attribute value", "<a title=\"x > y\"><b>z</b></a>", 2},
        {"stray closing tags", "</div></div><p></p>", 1},
        {"no tags", "just text", 0},
    };
    // The limit of 1000 lies far above every depth listed, so these results are full counts and
    // not early stops.
    for (const auto& c : cases) EXPECT_EQ(htmlNestingDepth(c.html, 1000), c.depth) << c.name;

    const std::string deep = repeated("<div>", 100'000) + "x" + repeated("</div>", 100'000);
    EXPECT_EQ(htmlNestingDepth(deep, 1'000'000), 100'000u);
    // A result of limit + 1 says only that the limit was passed. The real depth here is 100,000,
    // but a limit of 64 gives 65, so such a result must not be read as the depth.
    EXPECT_EQ(htmlNestingDepth(deep, 64), 65u) << "stops once past the limit";
}

// Only tables open inside one another add up, so two tables side by side give 1 and not 2.
TEST(HTMLTextTest, CountsTablesWithinTables) {
    struct Case {
        const char* name;
        std::string html;
        std::size_t tables;
    };
    // In the innermost row case, the td after "a" ends the cell of the second table, and the third
    // table then opens inside that second table, which makes 3. Had the td gone to the outer row,
    // it would have closed the second table and the count would be 2.
    const std::vector<Case> cases{
        {"one table", "<table><tr><td>a</td></tr></table>", 1},
        {"tables side by side", "<table></table><p>x</p><table><tr><td>y</table>", 1},
        {"a table in a cell", "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>", 2},
        {"unclosed tables nest", "<table><tr><td><table><tr><td><table><tr><td>x", 3},
        {"a cell belongs to the innermost open row",
         "<table><tr><td><table><tr><td>a<td><table><tr><td>b</table></table>", 3},
        {"no tables", "<div><div>x</div></div>", 0},
    };
    // The first limit is for elements and the second for tables; neither is reached here.
    for (const auto& c : cases) EXPECT_EQ(htmlNesting(c.html, {1000, 1000}).tables, c.tables) << c.name;

    // The cells stay open, so each repetition adds three elements and one table to the nesting.
    const std::string deep = repeated("<table><tr><td>", 5'000) + "x";
    // The element limit of a million is out of reach, so it is the table limit that ends the scan,
    // at the ninth table.
    const HTMLNesting stopped = htmlNesting(deep, {1'000'000, 8});
    EXPECT_EQ(stopped.tables, 9u) << "stops once past the limit";
    // Eight whole levels of table, tr and td make 24 open elements, and the ninth table, where the
    // scan stops, makes 25.
    EXPECT_EQ(stopped.elements, 8u * 3 + 1);
}

// The depth is the number of nested tables to keep. Below it, tables and their parts become bare
// div elements, while text and other tags pass through as written.
TEST(HTMLTextTest, TablesPastTheDepthBecomePlainBlocks) {
    struct Case {
        const char* name;
        std::string html;
        std::size_t depth;
        std::string expected;
    };
    // The attributes are here to be lost or kept: they must survive while the table is within the
    // depth and vanish once it is replaced.
    const std::string inner = "<table border=1><tr><td bgcolor=red>x</td></tr></table>";
    // A div does not end an open div the way td ends td, so ends that HTML only implies must be
    // written out. With a and b in one row and c in the next, the output closes a before b opens,
    // and closes b and its row before the row of c; otherwise the blocks would nest instead of
    // standing side by side.
    const std::vector<Case> cases{
        {"within the depth nothing changes", "<table><tr><td>" + inner + "</td></tr></table>", 2,
         "<table><tr><td>" + inner + "</td></tr></table>"},
        {"the table past it and its parts lose their attributes", "<table><tr><td>" + inner + "</td></tr></table>", 1,
         "<table><tr><td><div><div><div>x</div></div></div></td></tr></table>"},
        {"every table past it", "<table><caption>c</caption><thead><tr><th>h</th></tr></thead></table>", 0,
         "<div><div>c</div><div><div><div>h</div></div></div></div>"},
        {"implied ends are written out", "<table><tr><td><table><tr><td>a<td>b<tr><td>c</table>d", 1,
         "<table><tr><td><div><div><div>a</div><div>b</div></div><div><div>c</div></div></div>d"},
        {"what a cell left open is closed with it", "<table><tr><td><b><i>x</td><td>y</td></tr></table>", 0,
         "<div><div><div><b><i>x</i></b></div><div>y</div></div></div>"},
        {"a cell of the table kept closes the blocks inside it", "<table><tr><td><table><tr><td>x</td></tr></td>", 1,
         "<table><tr><td><div><div><div>x</div></div></div></td>"},
        {"tables side by side", "<table><tr><td>a</table><table><tr><td>b</table>", 0,
         "<div><div><div>a</div></div></div><div><div><div>b</div></div></div>"},
        {"tags in scripts, comments and void elements are kept",
         "<table><tr><td><script>'<table>'</script><!-- <td> --><img src=x><br/></td></tr></table>", 0,
         "<div><div><div><script>'<table>'</script><!-- <td> --><img src=x><br/></div></div></div>"},
        {"stray table parts outside any table are kept", "<td>x</td><tr>y", 0, "<td>x</td><tr>y"},
    };
    for (const auto& c : cases) EXPECT_EQ(htmlWithTablesAsBlocksPast(c.html, c.depth), c.expected) << c.name;

    // However deep, no more tables than the depth remain, and the elements nest as deep as before.
    const std::string deep = repeated("<table><tr><td>", 25) + "deep" + repeated("</td></tr></table>", 25);
    // Tables 9 to 25 are replaced, but each still contributes three nested elements. Both
    // documents are therefore 75 elements deep, while the tables fall from 25 to 8. The limits of
    // 1000 below leave both counts complete.
    const std::string flat = htmlWithTablesAsBlocksPast(deep, 8);
    const HTMLNesting before = htmlNesting(deep, {1000, 1000});
    const HTMLNesting after = htmlNesting(flat, {1000, 1000});
    EXPECT_EQ(after.tables, 8u);
    EXPECT_EQ(after.elements, before.elements);
    EXPECT_EQ(plainTextOfHTMLTags(flat), "deep");

    // Hostile documents take time that grows with their size: at a quarter of a megabyte, time that
    // grew with its square would be minutes.
    const std::vector<std::string> hostile{
        repeated("<table><tr><td>", 20'000),
        repeated("<table><tr><td>", 9) + repeated("<td><b><i>x", 20'000),
        repeated("<table>", 9) + repeated("<div>", 25'000) + repeated("</td>", 25'000),
        repeated("<table><tr><td>", 9) + repeated("<span>", 25'000) + repeated("<tr>", 25'000),
    };
    // Every input nests at least nine tables, one more than the depth of 8, so each of them
    // reaches the rewriting.
    for (const auto& html : hostile) {
        const std::string blocks = htmlWithTablesAsBlocksPast(html, 8);
        // The limits exceed any nesting these inputs can reach, so 8 is a full count. Fewer would
        // mean that a table within the depth was replaced too.
        EXPECT_EQ(htmlNesting(blocks, {10'000'000, 10'000'000}).tables, 8u);
        // Written-out ends make the output longer, but only by a bounded factor: a td start tag of
        // 4 bytes becomes a div start tag and end tag of 5 + 6 = 11 bytes, still under three times
        // 4.
        EXPECT_LE(blocks.size(), html.size() * 3);
    }
}

TEST(HTMLTextTest, DropsTagsAndKeepsTheText) {
    struct Case {
        const char* name;
        std::string_view html;
        std::string_view text;
    };
    // Line feeds separate blocks and do not terminate them, so the last paragraph adds none. Cells
    // are divided by a tab and rows by a line feed. The eacute reference and the lone ampersand
    // are not decoded and stay as written, and an angle bracket that opens no tag counts as text.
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

constexpr std::string_view chunkStarts[] = {"p", "h1", "div", "hr", "table"};
// A cut may fall inside these because the next chunk can open them again. Inside an open ul or td,
// which are not listed, no cut is made.
constexpr std::string_view reopenable[] = {"div", "font"};
// This wins over chunkStarts, where table also stands. It looks through wrappers too: a div that
// holds only white space and a font before its table is refused as a start, although div itself
// may begin a chunk.
constexpr std::string_view neverFirst[] = {"table"};
// The 4 bounds how many containers may be opened again, so two paragraphs inside five open div
// elements are not separated.
constexpr HTMLCutRules cutRules{chunkStarts, reopenable, 4, neverFirst};

// The chunks of `html` as a reader of the outline would make them: what precedes the content, the
// start tags opened again, and the chunk itself.
std::vector<std::string> chunksOf(std::string_view html, std::size_t chunkBytes) {
    const HTMLOutline outline = htmlOutline(html, chunkBytes, cutRules);
    std::vector<std::string> chunks;
    std::size_t from = 0;
    std::vector<std::string_view> reopen;
    // There is one round more than there are cuts, because the last chunk runs from the last cut
    // to the end. Without cuts the whole document is the only chunk.
    for (std::size_t i = 0; i <= outline.cuts.size(); ++i) {
        const std::size_t to = i < outline.cuts.size() ? outline.cuts[i].offset : html.size();
        // The first chunk already holds what precedes the content, so only later chunks get it as
        // a prefix. The bar marks each seam and makes even an empty prefix visible.
        std::string chunk = from == 0 ? "" : std::string(html.substr(0, outline.contentStart)) + "|";
        for (const std::string_view tag : reopen) chunk += std::string(tag) + "|";
        chunks.push_back(chunk + std::string(html.substr(from, to - from)));
        // The tags to reopen belong to the chunk after the cut, so they are taken over only once
        // the current chunk is stored.
        if (i < outline.cuts.size()) {
            from = to;
            reopen = outline.cuts[i].reopen;
        }
    }
    return chunks;
}

TEST(HTMLTextTest, OutlinesWhereHTMLMayBeCutIntoChunks) {
    struct Case {
        const char* name;
        std::string html;
        std::size_t chunkBytes;
        std::vector<std::string> chunks;
    };
    // With 12 bytes asked for, the first paragraph has 11 and is not enough. The second brings the
    // chunk to 19, so the cut falls before the third. The next two make 19 again, and the last
    // chunk may be shorter than asked for.
    const std::vector<Case> cases{
        {"paragraphs of the body, each chunk with the head and the body's start tag",
         "<html><head><style>p{}</style></head><body class=b><p>one</p><p>two</p><h1>three</h1></body></html>", 5,
         {"<html><head><style>p{}</style></head><body class=b><p>one</p>",
          "<html><head><style>p{}</style></head><body class=b>|<p>two</p>",
          "<html><head><style>p{}</style></head><body class=b>|<h1>three</h1></body></html>"}},
        {"chunks of at least the size asked for", "<p>aaaa</p><p>b</p><p>c</p><p>dddd</p><p>e</p>", 12,
         {"<p>aaaa</p><p>b</p>", "|<p>c</p><p>dddd</p>", "|<p>e</p>"}},
        {"a fragment without head or body", "  <p>one</p><p>two</p>", 1, {"  <p>one</p>", "  |<p>two</p>"}},
        {"text before the first element", "words<p>one</p>", 1, {"words", "|<p>one</p>"}},
        {"open containers are opened again", "<div class=a><font color=red><p>one</p><p>two</p></font></div>", 1,
         {"<div class=a><font color=red><p>one</p>", "|<div class=a>|<font color=red>|<p>two</p></font></div>"}},
        {"paragraphs end paragraphs", "<p>one<p>two", 1, {"<p>one", "|<p>two"}},
        {"never inside what cannot be opened again",
         "<table><tr><td><p>a</p><p>b</p></td></tr></table><ul><li><p>c</p></ul><p>d</p>", 1,
         {"<table><tr><td><p>a</p><p>b</p></td></tr></table><ul><li><p>c</p></ul>", "|<p>d</p>"}},
        {"nor in comments, scripts or tags", "<p>a</p><!-- <p>x</p> --><script><p>y</p></script><i title='<p>'>z</i>", 1,
         {"<p>a</p><!-- <p>x</p> --><script><p>y</p></script><i title='<p>'>z</i>"}},
        {"nor where a chunk would begin with what it may not",
         "<p>a</p><table><tr><td>b</td></tr></table><div> <font><table><tr><td>c</td></tr></table></font></div>"
         "<div>d</div>",
         1, {"<p>a</p><table><tr><td>b</td></tr></table><div> <font><table><tr><td>c</td></tr></table></font></div>",
             "|<div>d</div>"}},
        {"nor below more containers than may be opened again",
         repeated("<div>", 5) + "<p>a</p><p>b</p>" + repeated("</div>", 5) + "<p>c</p>", 1,
         {repeated("<div>", 5) + "<p>a</p><p>b</p>" + repeated("</div>", 5), "|<p>c</p>"}},
    };
    for (const auto& c : cases) EXPECT_EQ(chunksOf(c.html, c.chunkBytes), c.chunks) << c.name;

    const HTMLOutline head = htmlOutline("<!DOCTYPE html><html><head><title>T</title></head><body><p>x</p>", 1, cutRules);
    // The declaration takes 15 bytes, the html and head tags 6 each, the title element 16 and the
    // end of the head 7, which makes 50. The body tag's own 6 bytes put the content at 56.
    EXPECT_EQ(head.bodyTag, 50u);
    EXPECT_EQ(head.contentStart, 56u);
    EXPECT_FALSE(htmlOutline("<head><meta charset=utf-8></head><p>x</p>", 1, cutRules).bodyTag);
    // Without a body tag the content starts right after the head: 6 + 20 + 7 = 33.
    EXPECT_EQ(htmlOutline("<head><meta charset=utf-8></head><p>x</p>", 1, cutRules).contentStart, 33u);
    // White space alone is no content, so the start moves to the end of the input, 13 + 2 = 15.
    EXPECT_EQ(htmlOutline("<head></head>  ", 1, cutRules).contentStart, 15u);
}

TEST(HTMLTextTest, HostileDocumentsStayLinear) {
    // Each would cost time that grows with the square of its size if the scanner looked ahead from
    // every position; at megabytes that would be hours. Read linearly, the largest takes seconds of
    // processor time in the sanitizers' build, and the bound leaves room for a slow machine without
    // letting a scan that looks down the whole stack of open elements at each tag pass.
    const std::vector<std::string> documents{
        repeated("<div>", 500'000) + "deep" + repeated("</div>", 500'000),
        repeated("&", 2'000'000),
        repeated("<a title=\"", 250'000),
        repeated("</", 1'000'000),
        "<script>" + repeated("</scrip", 250'000),
        repeated("<div>", 250'000) + repeated("</x>", 500'000),
        repeated("<b>", 250'000) + repeated("<p>", 500'000),
    };
    for (const auto& html : documents) {
        const test::ThreadCPUClock::time_point start = test::ThreadCPUClock::now();
        const auto text = plainTextOfHTMLTags(html);
        EXPECT_LE(text.size(), html.size() * 3);
        // The first document is the deepest at 500,000. The limit of ten million keeps the count
        // from stopping early, so the timing covers a scan of the whole input.
        EXPECT_LE(htmlNestingDepth(html, 10'000'000), 500'000u);
        EXPECT_LT(test::ThreadCPUClock::now() - start, std::chrono::seconds(60)) << html.size() << " bytes";
    }
    EXPECT_EQ(plainTextOfHTMLTags(documents[0]), "deep");
    // Paragraphs below elements that cannot be opened again.
    EXPECT_TRUE(htmlOutline(documents.back(), 1, cutRules).cuts.empty());
}

} // namespace
} // namespace ostrel

/*
 * Checks that HTML cut into chunks gives the same result as HTML read whole. The first test
 * typesets each sample both ways and compares the PDFs page by page. The others look at the source
 * itself: how it shares out a long text, how long it holds on to pictures that come up again, and
 * how deep it lets tables nest. Chunks are taken in order with next(), which gives null after the
 * last one.
 */
#include "document/HTMLChunks.h"

#include "EncodedPictures.h"
#include "PDFFacts.h"
#include "ChunkTypesetting.h"

#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// Small pages, so that little text makes several.
const PageLayout smallPages = PageLayout::from({300, 400, 36, 36, 36, 36});

// The text depends only on the arguments, so both ways of reading get the same input. As 3 and 8
// share no factor, all eight words come up before one repeats: words(3, 1) takes indices 7, 2 and
// 5, "magna dolor elit". The seed must not be negative, or the index could be too.
std::string words(int count, int seed) {
    static const char* const vocabulary[] = {"lorem", "ipsum", "dolor", "sit", "amet", "elit", "sed", "magna"};
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(i ? " " : "") + vocabulary[(seed * 7 + i * 3) % 8];
    return text;
}

// `count` paragraphs made by `paragraph` from their number.
template <typename Make>
std::string paragraphs(int count, Make paragraph) {
    std::string html;
    for (int i = 0; i < count; ++i) html += paragraph(i);
    return html;
}

test::TypesetChunks typesetInChunks(const std::string& html, std::size_t chunkBytes) {
    HTMLChunks source(toBytes(html), chunkBytes);
    return test::typesetChunks(source, smallPages);
}

TEST(HTMLChunksTest, ADocumentReadInChunksIsTypesetAsItIsInOne) {
    // The body's margin belongs at the start of the document only. Were it added again for later
    // chunks, text would slip to other pages and the comparison below would fail.
    const std::string head = "<html><head><style>p { text-align: justify } h2 { color: #224 }</style></head>"
                             "<body style=\"margin-top: 30px\">";
    const std::string picture = test::base64(test::filledPNG(60, 30, Qt::darkCyan));
    const std::vector<std::pair<const char*, std::string>> documents{
        {"paragraphs and headings",
         head + paragraphs(24, [](int i) {
             return (i % 6 == 0 ? "<h2>Part " + std::to_string(i) + "</h2>" : "") + "<p>" + words(30 + i % 7, i) + "</p>";
         })},
        {"containers with margins and inline formats",
         head + "<div style=\"margin-top: 40px; margin-left: 20px; color: #a00\"><font face=\"serif\">" +
             paragraphs(14, [](int i) { return "<p>" + words(25, i) + " <b>" + words(3, i + 1) + "</b></p>"; }) +
             "</font></div><blockquote>" + paragraphs(8, [](int i) { return "<p>" + words(20, i) + "</p>"; }) +
             "</blockquote><p>after</p>"},
        {"lists, tables and unclosed paragraphs",
         "<ul>" + paragraphs(12, [](int i) { return "<li>" + words(12, i) + "</li>"; }) + "</ul>" +
             paragraphs(6, [](int i) { return "<p>" + words(30, i); }) +
             paragraphs(4, [](int i) {
                 return "<table border=1 cellpadding=3><tr><td>" + words(8, i) + "</td><td>" + words(10, i + 1) +
                        "</td></tr><tr><td>" + words(6, i + 2) + "</td><td>x</td></tr></table><p>" + words(25, i) + "</p>";
             })},
        {"page breaks, rules, line breaks and preformatted text",
         paragraphs(10,
                    [](int i) {
                        // Paragraphs 3 and 7 start a new page and 0, 3, 6 and 9 are followed by a
                        // rule, so number 3 has both.
                        return std::string(i % 4 == 3 ? "<p style=\"page-break-before: always\">" : "<p>") + words(30, i) +
                               "<br>" + words(10, i + 1) + "</p>" + (i % 3 == 0 ? "<hr>" : "");
                    }) +
             "<h3 style=\"page-break-after: always\">End of part</h3><pre>" + words(6, 1) + "\n  " + words(6, 2) +
             "\n</pre>" + paragraphs(5, [](int i) { return "<p>" + words(40, i) + "</p>"; })},
        {"a picture shown on several pages",
         paragraphs(12, [&](int i) {
             // The same picture comes up in paragraphs 0, 4 and 8, far enough apart to fall in
             // different chunks.
             return "<p>" + words(40, i) + (i % 4 == 0 ? " <img src=\"data:image/png;base64," + picture + "\">" : "") +
                    "</p>";
         })},
    };
    for (const auto& [name, html] : documents) {
        // A limit above the document's size leaves nothing to cut, which gives the reference; a
        // limit of one byte cuts as often as the source can.
        const auto whole = typesetInChunks(html, html.size() + 1);
        const auto cut = typesetInChunks(html, 1);
        ASSERT_EQ(whole.chunks, 1u) << name;
        EXPECT_GT(cut.chunks, 4u) << name;
        const auto one = test::readPDFFacts(whole.pdf);
        const auto many = test::readPDFFacts(cut.pdf);
        ASSERT_TRUE(one && many) << name;
        EXPECT_GT(one->pages.size(), 2u) << name;
        // Has to stop the test on a mismatch, because the loop below uses the same index for both
        // page lists.
        ASSERT_EQ(many->pages.size(), one->pages.size()) << name;
        for (std::size_t page = 0; page < one->pages.size(); ++page) {
            EXPECT_EQ(many->pages[page].text, one->pages[page].text) << name << ", page " << page + 1;
            EXPECT_EQ(many->pages[page].pictures.size(), one->pages[page].pictures.size()) << name << ", page " << page + 1;
        }
        // Page contents alone would not show a picture embedded anew by each chunk that uses it,
        // so the image objects in the file are counted as well.
        EXPECT_EQ(test::imageObjects(cut.pdf), test::imageObjects(whole.pdf)) << name;
    }
}

TEST(HTMLChunksTest, EachChunkHoldsItsShareOfTheSource) {
    // Forty words are five rounds of the vocabulary, 209 bytes with spaces and 216 with the tags.
    // The whole is 864,012 bytes, about 13 shares of 64 KiB, hence the ten or more chunks
    // expected.
    const std::string html = "<html><body>" + paragraphs(4'000, [](int i) { return "<p>" + words(40, i) + "</p>"; });
    HTMLChunks source(toBytes(html), 64 << 10);
    EXPECT_GE(source.count(), 10u);
    std::size_t chunks = 0;
    int paragraphsRead = 0;
    while (const auto chunk = source.next()) {
        ++chunks;
        // Even an empty QTextDocument has one block, so the exact total also rules out stray empty
        // blocks at the cuts, besides lost or split paragraphs.
        paragraphsRead += chunk->blockCount();
        EXPECT_LE(chunk->characterCount(), 2 * (64 << 10));
    }
    EXPECT_EQ(chunks, source.count());
    EXPECT_EQ(paragraphsRead, 4'000);
}

TEST(HTMLChunksTest, APictureIsKeptWhileALaterChunkShowsIt) {
    const auto img = [](const std::string& data) { return "<p><img src=\"data:image/png;base64," + data + "\"></p>"; };
    const std::string shownTwice = img(test::base64(test::filledPNG(30, 20, Qt::red)));
    const std::string green = img(test::base64(test::filledPNG(20, 20, Qt::green)));
    const std::string blue = img(test::base64(test::filledPNG(20, 30, Qt::blue)));
    const std::string html =
        shownTwice + green + "<p>" + words(20, 1) + "</p>" + blue + "<p>" + words(20, 2) + "</p>" + shownTwice;
    // With a limit of one byte each of the six paragraphs becomes a chunk of its own, which the
    // expected counts rely on.
    HTMLChunks source(toBytes(html), 1);
    ASSERT_EQ(source.count(), 6u);
    std::vector<qsizetype> kept;
    // The counts follow the six chunks: red 1, red and green 2, words 1, red and blue 2, words 1,
    // red 1.
    const Bytes pdf = test::typesetChunks(source, smallPages, [&] { kept.push_back(source.picturesKept()); }).pdf;
    // Green and blue are let go of once shown; red stays for its second showing.
    EXPECT_EQ(kept, (std::vector<qsizetype>{1, 2, 1, 2, 1, 1}));
    // Four showings but three objects, as the second red one reuses the first.
    EXPECT_EQ(test::imageObjects(pdf), 3u);
}

// How many tables lie within each other at most, from `frame` down.
int tableNesting(const QTextFrame* frame) {
    // Frames that are not tables, such as the root, pass on the depth found inside them without
    // adding to it. Tables side by side count once, since only the deepest branch matters.
    int deepest = 0;
    for (const QTextFrame* child : frame->childFrames()) deepest = std::max(deepest, tableNesting(child));
    return deepest + (qobject_cast<const QTextTable*>(frame) ? 1 : 0);
}

TEST(HTMLChunksTest, TablesPastTheDepthTheLayoutAffordsAreReadAsBlocks) {
    // Old newsletters nest tables this deep; past eight levels each doubled the layout's time, and
    // such a document failed to convert.
    std::string html;
    // Built from the inside out: level 25 comes first and each pass wraps it in another table, so
    // level 1 ends up outermost and the text reads from 1 to 25.
    for (int level = 25; level >= 1; --level) {
        html = "<table border=1><tr><td>level " + std::to_string(level) + "</td><td>" + html + "</td></tr></table>";
    }
    HTMLChunks source(toBytes(html));
    const auto document = source.next();
    ASSERT_TRUE(document);
    // The nesting must reach the limit exactly: fewer tables would mean that some were flattened
    // without need.
    EXPECT_EQ(tableNesting(document->rootFrame()), DocumentLimits::tableDepth);
    const QString text = document->toPlainText();
    qsizetype at = 0;
    for (int level = 1; level <= 25; ++level) {
        // Each search starts at the previous hit, so a level out of order is not found. A missing
        // one gives -1, which is below `at` and fails the check.
        const qsizetype found = text.indexOf(QStringLiteral("level %1").arg(level), at);
        ASSERT_GE(found, at) << "level " << level << " in order in " << text.toStdString();
        at = found;
    }
}

} // namespace
} // namespace ostrel

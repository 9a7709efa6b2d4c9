/*
 * Checks that plain text is drawn out of RTF and HTML bytes, and that the same function, passed to
 * CaptureRules::addingPlainText, gives an item a plain-text representation made from its rich
 * ones.
 */
#include "text/RichTextExtraction.h"

#include "clip/CaptureRules.h"
#include "clip/PasteboardType.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

ClipRepresentation rep(std::string_view type, std::string_view data) { return {std::string(type), toBytes(data)}; }

TEST(RichTextExtractionTest, ReadsEachRichType) {
    EXPECT_EQ(extractPlainText(PasteboardType::rtf, toBytes(R"({\rtf1 caf\'e9\par})")), "caf\u00e9\n");
    EXPECT_EQ(extractPlainText(PasteboardType::rtf, toBytes("<p>not rtf</p>")), std::nullopt);
    // The type decides how the bytes are read: what looks like valid RTF gives nothing under the
    // rtfd type.
    EXPECT_EQ(extractPlainText(PasteboardType::rtfd, toBytes(R"({\rtf1 x})")), std::nullopt);
    EXPECT_EQ(extractPlainText(PasteboardType::html, toBytes("<p>A&amp;B</p>")), "A&B");
}

TEST(RichTextExtractionTest, FeedsCaptureRules) {
    const CaptureRules rules(defaultMaxRepresentationBytes, {});
    const ClipSnapshot input{{
        {rep(PasteboardType::rtf, R"({\rtf1 {\pict 00}})"), rep(PasteboardType::html, "<p>from html</p>")},
        // A browser's "Copy image": its HTML holds nothing but the picture.
        {rep(PasteboardType::html, "<img src=\"https://example.com/a.png\">"), rep(PasteboardType::png, "png bytes")},
    }};
    const ClipSnapshot result = rules.addingPlainText(input, extractPlainText);
    ASSERT_EQ(result.items.size(), 2u);
    ASSERT_EQ(result.items[0].size(), 3u);
    // The RTF holds only a picture, so the text comes from the HTML and is appended after the two
    // representations already there.
    EXPECT_EQ(result.items[0][2], rep(PasteboardType::plainText, "from html"));
    EXPECT_EQ(result.items[1], input.items[1]);
}

} // namespace
} // namespace ostrel

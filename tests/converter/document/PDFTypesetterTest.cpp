#include "document/PDFTypesetter.h"

#include "PDFFacts.h"
#include "document/Document.h"
#include "vocabulary/ConversionError.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::PDFFacts;
using test::readPDFFacts;

const PageLayout letter = PageLayout::from({612, 792, 72, 72, 72, 72});

PDFFacts typesetAndRead(QTextDocument& document, const PageLayout& layout = letter, int maxPages = PDFTypesetter::pageCap) {
    const Bytes pdf = PDFTypesetter::typeset(document, layout, "Title of it", maxPages);
    auto facts = readPDFFacts(pdf);
    EXPECT_TRUE(facts);
    return facts.value_or(PDFFacts{});
}

// Blocks "line 1" … "line n", each exactly 12 points high.
std::unique_ptr<QTextDocument> twelvePointLines(int count) {
    auto document = std::make_unique<BoundedTextDocument>();
    QTextCursor cursor(document.get());
    QTextBlockFormat format;
    format.setLineHeight(16, QTextBlockFormat::FixedHeight);  // 16 pixels of 1/96 inch
    QTextCharFormat text;
    text.setFontPointSize(9);
    for (int i = 1; i <= count; ++i) {
        if (i == 1) {
            cursor.setBlockFormat(format);
        } else {
            cursor.insertBlock(format);
        }
        cursor.insertText(QStringLiteral("line %1").arg(i), text);
    }
    return document;
}

TEST(PDFTypesetterTest, PagesHaveThePaperSizeAndTheTextStartsAtTheMargins) {
    BoundedTextDocument document;
    document.setPlainText("Hello");
    const PDFFacts facts = typesetAndRead(document, PageLayout::from({612, 792, 72, 90, 72, 72}));
    ASSERT_EQ(facts.pages.size(), 1u);
    EXPECT_EQ(facts.title, "Title of it");
    EXPECT_EQ(facts.creator, "Ostrel");
    EXPECT_DOUBLE_EQ(facts.pages[0].width, 612);
    EXPECT_DOUBLE_EQ(facts.pages[0].height, 792);
    ASSERT_TRUE(facts.pages[0].firstCharacter);
    EXPECT_NEAR(facts.pages[0].firstCharacter->x1, 90, 1.5);
    EXPECT_NEAR(facts.pages[0].firstCharacter->y1, 72, 4);
    EXPECT_EQ(facts.pages[0].text, "Hello");

    const PDFFacts a4 = typesetAndRead(document, PageLayout{});
    ASSERT_EQ(a4.pages.size(), 1u);
    EXPECT_NEAR(a4.pages[0].width, PageLayout::a4Width, 0.5);
    EXPECT_NEAR(a4.pages[0].height, PageLayout::a4Height, 0.5);
}

TEST(PDFTypesetterTest, TextThatFillsTwoTextAreasExactlyMakesTwoPages) {
    // The text area of US Letter with one-inch margins is 648 points high: 54 lines of 12 points.
    auto exact = twelvePointLines(108);
    const PDFFacts two = typesetAndRead(*exact);
    ASSERT_EQ(two.pages.size(), 2u);
    EXPECT_TRUE(two.pages[0].text.starts_with("line 1\n"));
    EXPECT_TRUE(two.pages[0].text.ends_with("line 54"));
    EXPECT_TRUE(two.pages[1].text.starts_with("line 55\n"));
    EXPECT_TRUE(two.pages[1].text.ends_with("line 108"));

    auto oneMore = twelvePointLines(109);
    const PDFFacts three = typesetAndRead(*oneMore);
    ASSERT_EQ(three.pages.size(), 3u);
    EXPECT_EQ(three.pages[2].text, "line 109");
}

TEST(PDFTypesetterTest, PageBreaksStartNewPages) {
    BoundedTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("one");
    QTextBlockFormat breaking;
    breaking.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(breaking);
    cursor.insertText("two");
    const PDFFacts facts = typesetAndRead(document);
    ASSERT_EQ(facts.pages.size(), 2u);
    EXPECT_EQ(facts.pages[0].text, "one");
    EXPECT_EQ(facts.pages[1].text, "two");
}

TEST(PDFTypesetterTest, ALineTallerThanTheTextAreaGoesOnOverThePagesAndNothingAfterItIsLost) {
    BoundedTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("before");
    cursor.insertBlock();
    QTextCharFormat huge;
    huge.setFontPointSize(900);
    cursor.insertText("W", huge);
    cursor.insertBlock();
    QTextCharFormat small;
    small.setFontPointSize(12);
    cursor.insertText("after the giant", small);
    const PDFFacts facts = typesetAndRead(document);
    EXPECT_GE(facts.pages.size(), 2u);
    const std::string all = facts.allText();
    EXPECT_NE(all.find("before"), std::string::npos);
    EXPECT_NE(all.find("W"), std::string::npos);
    EXPECT_NE(all.find("after the giant"), std::string::npos);
}

TEST(PDFTypesetterTest, APictureLargerThanTheTextAreaIsShrunkToFitIt) {
    BoundedTextDocument document;
    QImage tall(60, 1200, QImage::Format_RGB32);
    tall.fill(Qt::darkGreen);
    document.addResource(QTextDocument::ImageResource, QUrl("mem:tall"), tall);
    QTextCursor cursor(&document);
    QTextImageFormat picture;
    picture.setName("mem:tall");
    picture.setWidth(300);    // pixels of 1/96 inch: 225 points
    picture.setHeight(6000);  // 4500 points, seven pages of text area
    cursor.insertImage(picture);
    cursor.insertBlock();
    cursor.insertText("caption");
    const PDFFacts facts = typesetAndRead(document);
    ASSERT_FALSE(facts.pages.empty());
    ASSERT_EQ(facts.pages[0].pictures.size(), 1u);
    const PDFFacts::Rect area = facts.pages[0].pictures[0];
    EXPECT_GE(area.x1, 71);
    EXPECT_GE(area.y1, 71);
    EXPECT_LE(area.y2, 720.5);
    EXPECT_NEAR((area.y2 - area.y1) / (area.x2 - area.x1), 20, 0.5);  // its proportions stay
    EXPECT_NE(facts.allText().find("caption"), std::string::npos);
}

TEST(PDFTypesetterTest, ADocumentPastThePageCapFailsInsteadOfBeingCut) {
    auto four = twelvePointLines(54 * 3 + 1);
    try {
        PDFTypesetter::typeset(*four, letter, "long", 3);
        FAIL() << "a document of four pages was typeset on three";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error, ConversionError::encodingFailed("PDF"));
    }
    EXPECT_EQ(typesetAndRead(*four, letter, 4).pages.size(), 4u);
}

} // namespace
} // namespace ostrel

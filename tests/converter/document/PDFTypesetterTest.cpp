#include "document/PDFTypesetter.h"

#include "PDFFacts.h"
#include "document/Document.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using test::PDFFacts;
using test::readPDFFacts;

const PageLayout letter = PageLayout::from({612, 792, 72, 72, 72, 72});

Bytes typesetPDF(QTextDocument& document, const PageLayout& layout = letter) {
    return PDFTypesetter::typeset(document, layout, "Title of it");
}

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

// Typesets `chunks` one after the other into one PDF.
PDFFacts typesetChunks(const std::vector<QTextDocument*>& chunks, const PageLayout& layout = letter) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        PDFTypesetter typesetter(buffer, layout, "chunks");
        for (QTextDocument* chunk : chunks) typesetter.add(*chunk);
        typesetter.finish();
    }
    return readPDFFacts(Bytes(pdf.begin(), pdf.end())).value_or(PDFFacts{});
}

TEST(PDFTypesetterTest, AChunkGoesOnWhereTheChunkBeforeEnded) {
    auto first = twelvePointLines(30);
    auto second = twelvePointLines(60);
    const PDFFacts facts = typesetChunks({first.get(), second.get()});
    ASSERT_EQ(facts.pages.size(), 2u);
    EXPECT_TRUE(facts.pages[0].text.starts_with("line 1\n"));
    EXPECT_NE(facts.pages[0].text.find("line 30\nline 1\n"), std::string::npos);
    EXPECT_TRUE(facts.pages[0].text.ends_with("line 24"));
    EXPECT_TRUE(facts.pages[1].text.starts_with("line 25\n"));
    EXPECT_TRUE(facts.pages[1].text.ends_with("line 60"));

    // A chunk that ends exactly at the foot of a page is followed on the next.
    auto full = twelvePointLines(54);
    auto next = twelvePointLines(1);
    const PDFFacts two = typesetChunks({full.get(), next.get()});
    ASSERT_EQ(two.pages.size(), 2u);
    EXPECT_EQ(two.pages[1].text, "line 1");
    ASSERT_TRUE(two.pages[1].firstCharacter);
    EXPECT_NEAR(two.pages[1].firstCharacter->y1, 72, 4);
}

TEST(PDFTypesetterTest, ACancelBetweenChunksStopsBeforeTheNextIsLaidOut) {
    auto first = twelvePointLines(10);
    auto second = twelvePointLines(10);
    std::stop_source stop;
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    PDFTypesetter typesetter(buffer, letter, "stopped", PDFTypesetter::pageCap, stop.get_token());
    typesetter.add(*first);
    stop.request_stop();
    EXPECT_THROW(typesetter.add(*second), CancellationError);
    EXPECT_EQ(second->firstBlock().layout()->lineCount(), 0);
}

TEST(PDFTypesetterTest, AParagraphBrokenAcrossPagesIsDrawnOnceWithItsBackground) {
    // The layout draws a paragraph from the line before the first one asked for: the last line of
    // the page before was drawn again on the next, hidden above the text area, and read twice.
    BoundedTextDocument document;
    QTextCursor cursor(&document);
    QTextBlockFormat shaded;
    shaded.setBackground(QColor(200, 230, 255));
    cursor.setBlockFormat(shaded);
    std::string expected;
    for (int i = 0; i < 2500; ++i) {
        const std::string word = "w" + std::to_string(i);
        cursor.insertText(QString::fromStdString(word + " "));
        expected += word + " ";
    }
    const PDFFacts facts = typesetAndRead(document);
    ASSERT_GE(facts.pages.size(), 2u);
    std::string all;
    for (const auto& page : facts.pages) all += page.text + " ";
    std::vector<std::string> read, written;
    std::istringstream readStream(all), writtenStream(expected);
    for (std::string word; readStream >> word;) read.push_back(word);
    for (std::string word; writtenStream >> word;) written.push_back(word);
    EXPECT_EQ(read, written);
    ASSERT_TRUE(facts.pages[1].firstCharacter);
    EXPECT_GE(facts.pages[1].firstCharacter->y1, 71);
    EXPECT_EQ(test::colourAt(typesetPDF(document), 1, 80, 75), QColor(200, 230, 255).rgb());
}

TEST(PDFTypesetterTest, ManyA4PagesKeepEachLineOnItsOwnPage) {
    // The layout breaks A4 pages every 697.875 points, not 697.89: pages drawn at the height asked
    // for crept up the page, and within some dozens of pages lines went onto the wrong page.
    auto lines = twelvePointLines(58 * 45);
    const PDFFacts facts = typesetAndRead(*lines, PageLayout{});
    ASSERT_EQ(facts.pages.size(), 45u);
    for (std::size_t page = 0; page < facts.pages.size(); ++page) {
        EXPECT_TRUE(facts.pages[page].text.starts_with("line " + std::to_string(page * 58 + 1) + "\n")) << page;
        EXPECT_TRUE(facts.pages[page].text.ends_with("line " + std::to_string(page * 58 + 58))) << page;
        ASSERT_TRUE(facts.pages[page].firstCharacter);
        EXPECT_NEAR(facts.pages[page].firstCharacter->y1, facts.pages[0].firstCharacter->y1, 0.05) << page;
    }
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

// The message typesetting `document` on at most `maxPages` pages fails with; "" when it succeeds.
std::string typesetFailure(QTextDocument& document, int maxPages) {
    try {
        PDFTypesetter::typeset(document, letter, "long", maxPages);
        return "";
    } catch (const ConversionError& error) {
        return error.errorDescription();
    }
}

const std::string tooLong = ConversionError::documentTooLong().errorDescription();

// True when the layout has reached the last paragraph of `document`.
bool lastParagraphLaidOut(const QTextDocument& document) { return document.lastBlock().layout()->lineCount() > 0; }

TEST(PDFTypesetterTest, ADocumentPastThePageCapFailsInsteadOfBeingCut) {
    auto four = twelvePointLines(54 * 3 + 1);
    EXPECT_EQ(typesetFailure(*four, 3), tooLong);
    EXPECT_EQ(typesetAndRead(*four, letter, 4).pages.size(), 4u);

    // The layout stops once it has passed the cap, without laying out the rest.
    auto forty = twelvePointLines(54 * 40);
    EXPECT_EQ(typesetFailure(*forty, 3), tooLong);
    EXPECT_FALSE(lastParagraphLaidOut(*forty));
}

TEST(PDFTypesetterTest, PageBreaksPastTheCapFailBeforeAnythingIsLaidOut) {
    BoundedTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("first");
    QTextBlockFormat breaking;
    breaking.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    for (int page = 2; page <= 4; ++page) {
        cursor.insertBlock(breaking);
        cursor.insertText(QStringLiteral("page %1").arg(page));
    }
    EXPECT_EQ(typesetFailure(document, 3), tooLong);
    EXPECT_EQ(document.firstBlock().layout()->lineCount(), 0);
    EXPECT_EQ(typesetAndRead(document, letter, 4).pages.size(), 4u);
}

TEST(PDFTypesetterTest, TypesettingLeavesTheDocumentWithoutItsPaintDevice) {
    // The PDF writer lives only while one document is typeset; a layout that kept it would measure
    // with a device that is gone the next time the document is laid out.
    auto document = twelvePointLines(60);
    typesetAndRead(*document);
    EXPECT_EQ(document->documentLayout()->paintDevice(), nullptr);
    EXPECT_EQ(typesetFailure(*document, 1), tooLong);
    EXPECT_EQ(document->documentLayout()->paintDevice(), nullptr);
    EXPECT_EQ(typesetAndRead(*document).pages.size(), 2u);
}

// A document whose pictures ask for a stop when the layout first needs them.
class StoppingDocument final : public QTextDocument {
public:
    std::stop_source stop;
    int loads = 0;

protected:
    QVariant loadResource(int type, const QUrl&) override {
        if (type != QTextDocument::ImageResource) return {};
        // The first load sizes the picture before the layout starts; the next comes from the layout.
        if (++loads == 2) stop.request_stop();
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::red);
        return picture;
    }
};

TEST(PDFTypesetterTest, ACancelDuringTheLayoutEndsItThere) {
    StoppingDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("before the picture");
    cursor.insertBlock();
    QTextImageFormat picture;
    picture.setName("mem:picture");
    picture.setWidth(20);  // no height: the layout asks for the picture to know it
    cursor.insertImage(picture);
    for (int line = 0; line < 54 * 20; ++line) {
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("line %1").arg(line));
    }
    try {
        PDFTypesetter::typeset(document, letter, "stopped", PDFTypesetter::pageCap, document.stop.get_token());
        FAIL() << "a cancelled document was typeset";
    } catch (const CancellationError&) {
    }
    EXPECT_GE(document.loads, 2);
    EXPECT_FALSE(lastParagraphLaidOut(document));
}

} // namespace
} // namespace ostrel

/*
 * Checks that Word packages are read into a text document with their formats, lists, tables,
 * pictures and page layout, and that damaged, oversized or outward-pointing input is refused or
 * left out. Most tests fill a WordParts with XML, let the fixture write it as a package and read
 * it back through DocxReader::read, then find text by its words and inspect its format. The
 * failure tests compare the message of the ConversionError instead. A last test calls
 * DocxPackage::resolve directly, without a file.
 */
#include "document/DocxReader.h"

#include "TempFolder.h"
#include "TextDocumentProbes.h"
#include "ThreadCPUClock.h"
#include "EncodedPictures.h"
#include "WordPackages.h"
#include "document/DocumentConverter.h"
#include "document/DocxPackage.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <QTextTableCellFormat>

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stop_token>

namespace ostrel {
namespace {

using test::formatOf;
using test::blockWith;

using test::paragraphXML;
using test::WordParts;

// The one message expected for each kind of unreadable input here, whether cut short, corrupted,
// too large or nested too deeply.
const std::string unreadable = "Ostrel couldn't read this document.";

// GoogleTest makes a new fixture object for each test, so no test sees the files of another.
class DocxReaderTest : public ::testing::Test {
protected:
    test::TempFolder folder;

    // A test that calls this twice with the default name relies on the second package replacing
    // the first.
    Document read(const WordParts& parts, const std::string& name = "doc.docx") {
        test::writeFile(folder / name, test::wordPackage(parts));
        return DocxReader::read(folder / name);
    }

    // The message reading fails with, or "" when it succeeds.
    std::string failure(const Bytes& bytes) {
        test::writeFile(folder / "bad.docx", bytes);
        // Only a ConversionError is turned into text; an exception of an unrelated type leaves
        // this method and fails the test.
        try {
            DocxReader::read(folder / "bad.docx");
            return "";
        } catch (const ConversionError& error) {
            return error.errorDescription();
        }
    }

    // The false leaves out the character that stands for a picture; tests that must notice a
    // picture pass true themselves.
    static std::string textOf(const Document& document) { return DocumentConverter::characters(*document.text, false); }

};

TEST_F(DocxReaderTest, RunsKeepTheirFontsSizesWeightSlantUnderlineAndColour) {
    WordParts parts;
    // One paragraph in which each run changes one property, so a format that leaked into the next
    // run would show. The last run states bold as off, which must count as not bold although the
    // element is there.
    parts.body = "<w:p>"
                 "<w:r><w:t>Plain</w:t></w:r>"
                 "<w:r><w:rPr><w:b/></w:rPr><w:t>Bold</w:t></w:r>"
                 "<w:r><w:rPr><w:i/></w:rPr><w:t>Italic</w:t></w:r>"
                 "<w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>Under</w:t></w:r>"
                 "<w:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><w:t>Red</w:t></w:r>"
                 "<w:r><w:rPr><w:sz w:val=\"48\"/></w:rPr><w:t>Big</w:t></w:r>"
                 "<w:r><w:rPr><w:rFonts w:ascii=\"DejaVu Serif\"/></w:rPr><w:t>Serif</w:t></w:r>"
                 "<w:r><w:rPr><w:b w:val=\"0\"/><w:strike/></w:rPr><w:t>Struck</w:t></w:r>"
                 "</w:p>";
    const Document document = read(parts);
    EXPECT_EQ(textOf(document), "PlainBoldItalicUnderRedBigSerifStruck");
    const QTextDocument& text = *document.text;
    const auto plain = formatOf(text, "Plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->fontWeight(), QFont::Normal);
    // The run states no size, and the size is then 10 points.
    EXPECT_EQ(plain->fontPointSize(), 10);
    EXPECT_EQ(formatOf(text, "Bold")->fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(text, "Italic")->fontItalic());
    EXPECT_TRUE(formatOf(text, "Under")->fontUnderline());
    EXPECT_EQ(formatOf(text, "Red")->foreground().color(), QColor(255, 0, 0));
    // Word gives font sizes in half points, so 48 is 24 points.
    EXPECT_EQ(formatOf(text, "Big")->fontPointSize(), 24);
    EXPECT_EQ(formatOf(text, "Serif")->fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
    EXPECT_EQ(formatOf(text, "Struck")->fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatOf(text, "Struck")->fontStrikeOut());
}

TEST_F(DocxReaderTest, ParagraphsTakeTheirAlignmentSpacingAndIndents) {
    WordParts parts;
    parts.body = paragraphXML("left") + paragraphXML("centre", "", "<w:jc w:val=\"center\"/>") +
                 paragraphXML("right", "", "<w:jc w:val=\"right\"/>") +
                 paragraphXML("justified", "", "<w:jc w:val=\"both\"/>") +
                 paragraphXML("spaced", "", "<w:spacing w:before=\"240\" w:after=\"120\"/><w:ind w:left=\"720\" w:hanging=\"360\"/>");
    const Document document = read(parts);
    EXPECT_EQ(textOf(document), "left\ncentre\nright\njustified\nspaced");
    const QTextDocument& text = *document.text;
    EXPECT_EQ(blockWith(text, "left").blockFormat().alignment(), Qt::AlignLeft);
    EXPECT_EQ(blockWith(text, "centre").blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(blockWith(text, "right").blockFormat().alignment(), Qt::AlignRight);
    EXPECT_EQ(blockWith(text, "justified").blockFormat().alignment(), Qt::AlignJustify);
    // Spacing and indents are written in twentieths of a point and held in pixels at 96 to the
    // inch: 240 is 12 points, which is 16 pixels. A hanging indent of 360 is 18 points or 24
    // pixels, and it is negative because the first line starts left of the others.
    const QTextBlockFormat spaced = blockWith(text, "spaced").blockFormat();
    EXPECT_DOUBLE_EQ(spaced.topMargin(), 16);     // 12 points
    EXPECT_DOUBLE_EQ(spaced.bottomMargin(), 8);   // 6 points
    EXPECT_DOUBLE_EQ(spaced.leftMargin(), 48);    // half an inch
    EXPECT_DOUBLE_EQ(spaced.textIndent(), -24);
}

TEST_F(DocxReaderTest, StylesDefaultsAndThemeFontsApplyUnderWhatRunsStateThemselves) {
    WordParts parts;
    // Heading2 builds on Heading1 and changes only the size, so the rest must come down the chain.
    // Loop is based on itself, and following its chain must still come to an end.
    parts.styles = test::stylesXML(
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:basedOn w:val=\"Normal\"/>"
        "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:basedOn w:val=\"Heading1\"/>"
        "<w:rPr><w:sz w:val=\"28\"/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Emphasis\"><w:rPr><w:i/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Loop\"><w:basedOn w:val=\"Loop\"/></w:style>",
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\"/><w:sz w:val=\"22\"/></w:rPr>"
        "</w:rPrDefault></w:docDefaults>");
    parts.relationships = {{"rIdTheme", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme",
                            "theme/theme1.xml"}};
    // The document defaults name the minor theme font, which this part maps to DejaVu Serif. The
    // major font is a different one, so taking the wrong entry would show in the body text.
    parts.files["word/theme/theme1.xml"] =
        "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements><a:fontScheme>"
        "<a:majorFont><a:latin typeface=\"DejaVu Sans\"/></a:majorFont>"
        "<a:minorFont><a:latin typeface=\"DejaVu Serif\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>";
    // The subtitle's run turns off the bold that its style inherits, which shows that what a run
    // states itself comes last.
    parts.body = paragraphXML("Title", "", "<w:pStyle w:val=\"Heading1\"/>") +
                 paragraphXML("Subtitle", "<w:b w:val=\"false\"/>", "<w:pStyle w:val=\"Heading2\"/>") +
                 paragraphXML("stressed", "<w:rStyle w:val=\"Emphasis\"/>") +
                 paragraphXML("looped", "", "<w:pStyle w:val=\"Loop\"/>") + paragraphXML("body");
    const Document document = read(parts);
    const QTextDocument& text = *document.text;
    const auto title = formatOf(text, "Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->fontWeight(), QFont::Bold);
    EXPECT_EQ(title->fontPointSize(), 16);
    EXPECT_EQ(blockWith(text, "Title").blockFormat().alignment(), Qt::AlignHCenter);
    // Heading2's own 28 half points win over the 32 of the style it is based on, while the
    // centring below still comes from Heading1.
    EXPECT_EQ(formatOf(text, "Subtitle")->fontPointSize(), 14);
    EXPECT_EQ(formatOf(text, "Subtitle")->fontWeight(), QFont::Normal);
    EXPECT_EQ(blockWith(text, "Subtitle").blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_TRUE(formatOf(text, "stressed")->fontItalic());
    // A style that leads back to itself adds nothing, and the size is the default 22 half points.
    EXPECT_EQ(formatOf(text, "looped")->fontPointSize(), 11);
    const auto body = formatOf(text, "body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->fontPointSize(), 11);
    EXPECT_EQ(body->fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
}

TEST_F(DocxReaderTest, LineBreaksStayInTheParagraphAndPageBreaksStartAPage) {
    WordParts parts;
    // The page break stands in the middle of a run, so the text behind it has to move to a
    // paragraph of its own. In the last paragraph the break comes first, with no text before it.
    parts.body = "<w:p><w:r><w:t>one</w:t><w:br/><w:t>two</w:t><w:br w:type=\"page\"/><w:t>three</w:t></w:r></w:p>" +
                 paragraphXML("four", "", "<w:pageBreakBefore/>") +
                 "<w:p><w:r><w:br w:type=\"page\"/><w:t>five</w:t><w:tab/><w:t>six</w:t></w:r></w:p>";
    const Document document = read(parts);
    EXPECT_EQ(textOf(document), "one\ntwo\nthree\nfour\nfive\tsix");
    const QTextDocument& text = *document.text;
    // The four blocks start with one, three, four and five: the line break adds none, and the
    // break at the head of the last paragraph leaves no empty block behind.
    EXPECT_EQ(text.blockCount(), 4);
    // A break within the paragraph is held as a line separator character; it becomes a newline
    // only in the extracted text.
    EXPECT_EQ(blockWith(text, "one").text(), QString("one") + QChar::LineSeparator + "two");
    EXPECT_FALSE(blockWith(text, "one").blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    for (const char* start : {"three", "four", "five"}) {
        EXPECT_TRUE(blockWith(text, start).blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            << start;
    }
}

TEST_F(DocxReaderTest, NumberedParagraphsBecomeListsOfTheirStyle) {
    WordParts parts;
    // The numbers that paragraphs cite differ from those of the definitions, 1 leading to 3 and 2
    // to 4, so a reader that skipped this step would find no list.
    parts.numbering =
        "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:abstractNum w:abstractNumId=\"3\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl>"
        "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"lowerRoman\"/></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"4\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"3\"/></w:num>"
        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"4\"/></w:num></w:numbering>";
    const auto item = [](const std::string& text, int list, int level) {
        return paragraphXML(text, "", "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
                                          std::to_string(list) + "\"/></w:numPr>");
    };
    // Number 0 means no list, and 9 is not defined; both must give plain paragraphs.
    parts.body = item("apples", 1, 0) + item("pears", 1, 0) + item("first", 1, 1) + paragraphXML("between") +
                 item("one", 2, 0) + item("two", 2, 0) + item("not a list", 0, 0) + item("unknown", 9, 0);
    const Document document = read(parts);
    const QTextDocument& text = *document.text;
    QTextList* bullets = blockWith(text, "apples").textList();
    ASSERT_TRUE(bullets);
    EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
    // The item one level down belongs to a list of its own, so the bullets are only apples and
    // pears.
    EXPECT_EQ(bullets->count(), 2);
    EXPECT_EQ(blockWith(text, "pears").textList(), bullets);
    QTextList* roman = blockWith(text, "first").textList();
    ASSERT_TRUE(roman);
    EXPECT_EQ(roman->format().style(), QTextListFormat::ListLowerRoman);
    // The indent is one more than the level, which counts from zero: level 1 gives 2.
    EXPECT_EQ(roman->format().indent(), 2);
    QTextList* numbers = blockWith(text, "one").textList();
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(numbers->count(), 2);
    for (const char* plain : {"between", "not a list", "unknown"}) EXPECT_EQ(blockWith(text, plain).textList(), nullptr) << plain;
}

TEST_F(DocxReaderTest, TablesKeepTheirCellsSpansAndMerges) {
    const auto cell = [](const std::string& text, const std::string& properties = "") {
        return "<w:tc>" + (properties.empty() ? "" : "<w:tcPr>" + properties + "</w:tcPr>") + paragraphXML(text) + "</w:tc>";
    };
    WordParts parts;
    // The grid has three columns. In the first row "wide" covers two of them and "tall" starts a
    // vertical merge, which the empty third cell of the second row continues.
    parts.body = paragraphXML("before") +
                 "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid>"
                 "<w:tr>" + cell("wide", "<w:gridSpan w:val=\"2\"/>") + cell("tall", "<w:vMerge w:val=\"restart\"/>") + "</w:tr>"
                 "<w:tr>" + cell("cellA") + cell("cellB") + cell("", "<w:vMerge/>") + "</w:tr>"
                 "<w:tr>" + cell("cellC") + cell("cellD") + cell("cellE") + "</w:tr></w:tbl>" +
                 paragraphXML("after");
    const Document document = read(parts);
    QTextCursor cursor(blockWith(*document.text, "wide"));
    QTextTable* table = cursor.currentTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    // The merge covers the row that starts it and the one that continues it, but not the third,
    // whose last cell has text of its own.
    EXPECT_EQ(table->cellAt(0, 2).rowSpan(), 2);
    // Selects from the first to the last position in the cell, so a cell with several paragraphs
    // would give all of them.
    const auto cellText = [&](int row, int column) {
        QTextCursor c = table->cellAt(row, column).firstCursorPosition();
        c.setPosition(table->cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return c.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), "wide");
    EXPECT_EQ(cellText(0, 2), "tall");
    EXPECT_EQ(cellText(1, 1), "cellB");
    EXPECT_EQ(cellText(2, 2), "cellE");
    // Each cell's text on its own line, row by row, between the paragraphs around the table.
    const std::string text = textOf(document);
    std::vector<std::size_t> positions;
    for (const char* chunk : {"before", "wide", "tall", "cellA", "cellB", "cellC", "cellD", "cellE", "after"}) {
        // A word counts only when a newline follows it directly. One that doesn't end its line is
        // given npos, the largest value, which keeps the order only at the end of the list.
        positions.push_back(text.find(std::string(chunk) + "\n") != std::string::npos ? text.find(chunk) : std::string::npos);
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << text;
    // Exactly one npos means that the eight words before "after" each stand at the end of their
    // own line.
    EXPECT_EQ(std::count(positions.begin(), positions.end(), std::string::npos), 1) << text;  // "after" ends the text
}

TEST_F(DocxReaderTest, AListBeforeATableKeepsItsNumbersToItsOwnParagraphs) {
    // The paragraph the table went into took the list item's format: a "3." was drawn under the table.
    WordParts parts;
    parts.numbering =
        "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";
    const auto item = [](const std::string& text) {
        return paragraphXML(text, "", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>");
    };
    const std::string table = "<w:tbl><w:tr><w:tc>" + paragraphXML("Item") + "</w:tc><w:tc>" + paragraphXML("Price") +
                              "</w:tc></w:tr></w:tbl>";
    // The third item comes after a table and a plain paragraph but cites the same list, so it must
    // join the first two. The last table directly follows a list item, as the first one does.
    parts.body = item("first") + item("second") + table + paragraphXML("after") + item("third") + table;
    const Document document = read(parts);
    QTextList* numbers = blockWith(*document.text, "first").textList();
    ASSERT_TRUE(numbers);
    std::vector<QString> items;
    for (int i = 0; i < numbers->count(); ++i) items.push_back(numbers->item(i).text());
    // A paragraph made to hold a table would appear here as an extra item if it had kept the
    // list's format.
    EXPECT_EQ(items, (std::vector<QString>{"first", "second", "third"}));
    for (const char* plain : {"Item", "Price", "after"}) EXPECT_EQ(blockWith(*document.text, plain).textList(), nullptr) << plain;
}

TEST_F(DocxReaderTest, TablesDrawOnlyTheBordersTheDocumentDeclares) {
    // Every table had a one-pixel grid, also one that declares no borders and no style.
    const std::string single = "w:val=\"single\" w:sz=\"4\" w:color=\"000000\"";
    WordParts parts;
    // The default style sets only a cell margin. Lines declares the top, bottom and inner
    // horizontal borders, and Grid adds the other three, so a full grid is found only by joining
    // Grid with the style it is based on.
    parts.styles = test::stylesXML(
        "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:tblPr><w:tblCellMar>"
        "<w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>"
        "<w:style w:type=\"table\" w:styleId=\"Lines\"><w:basedOn w:val=\"TableNormal\"/><w:tblPr><w:tblBorders>"
        "<w:top " + single + "/><w:bottom " + single + "/><w:insideH " + single + "/></w:tblBorders></w:tblPr></w:style>"
        "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:basedOn w:val=\"Lines\"/><w:tblPr><w:tblBorders>"
        "<w:left " + single + "/><w:right " + single + "/><w:insideV " + single + "/></w:tblBorders></w:tblPr></w:style>");
    // A table of two rows and two columns whose cells are the given name followed by A to D, row
    // by row. Only cell A takes the extra cell properties. The names must differ between tables,
    // because cells are later found by their text.
    const auto tableXML = [](const std::string& name, const std::string& properties, const std::string& cellProperties = "") {
        const auto cell = [&](const std::string& text, const std::string& own) {
            return "<w:tc>" + (own.empty() ? "" : "<w:tcPr>" + own + "</w:tcPr>") + paragraphXML(text) + "</w:tc>";
        };
        return "<w:tbl><w:tblPr>" + properties + "</w:tblPr><w:tr>" + cell(name + "A", cellProperties) +
               cell(name + "B", "") + "</w:tr><w:tr>" + cell(name + "C", "") + cell(name + "D", "") + "</w:tr></w:tbl>" +
               paragraphXML("between");
    };
    parts.body = tableXML("bare", "") + tableXML("grid", "<w:tblStyle w:val=\"Grid\"/>") +
                 tableXML("lines", "<w:tblStyle w:val=\"Lines\"/>") +
                 tableXML("own", "<w:tblStyle w:val=\"Grid\"/><w:tblBorders><w:insideH w:val=\"nil\"/>"
                              "<w:insideV w:val=\"double\" w:sz=\"12\" w:color=\"FF0000\"/></w:tblBorders>",
                       "<w:tcBorders><w:top w:val=\"nil\"/></w:tcBorders>");
    const Document document = read(parts);
    // The edges each cell draws: T, L, B, R, with "=" for a double line.
    const auto drawn = [&](const QString& text) {
        const QTextCursor at(blockWith(*document.text, text));
        QTextTable* table = at.currentTable();
        EXPECT_TRUE(table) << text.toStdString();
        // The lambda returns a value, so a fatal assertion can't be used in it; this return keeps
        // a missing table from being dereferenced.
        if (!table) return std::string("no table");
        EXPECT_EQ(table->format().border(), 0) << "a table border draws a grid of every edge";
        const QTextTableCellFormat format = table->cellAt(at).format().toTableCellFormat();
        return test::drawnEdges(format, [](QTextFrameFormat::BorderStyle style) {
            return style == QTextFrameFormat::BorderStyle_Double ? "=" : "";
        });
    };
    // The default style declares no borders, so these cells must draw none.
    EXPECT_EQ(drawn("bareA") + drawn("bareD"), "") << "no borders and the default style's none";
    EXPECT_EQ(drawn("gridA") + "|" + drawn("gridD"), "TLBR|TLBR");
    // The line between the rows is the lower edge of one cell and the upper edge of the next, so
    // cells in both rows show top and bottom, and none shows a side.
    EXPECT_EQ(drawn("linesA") + "|" + drawn("linesB") + "|" + drawn("linesD"), "TB|TB|TB");
    // The table's own borders go over its style, and a cell's over both. A loses its top to its
    // own nil and its bottom to the table's nil inner line, and keeps the left from the style and
    // the double line on its right. D has that double line on its left, with the outer bottom and
    // right from the style.
    EXPECT_EQ(drawn("ownA") + "|" + drawn("ownB") + "|" + drawn("ownC") + "|" + drawn("ownD"), "LR=|TL=R|LBR=|L=BR");
}

TEST_F(DocxReaderTest, InlinePicturesAreShownAtTheirSizeAndDecodedNoLargerThanNeeded) {
    WordParts parts;
    parts.relationships = {{"rIdPicture", test::imageRelationship, "media/picture.png"}};
    // The image is eight times as wide and as high as it is shown, so decoding it in full would be
    // noticed.
    parts.files["word/media/picture.png"] = test::filledPNG(800, 400, Qt::red);
    parts.body = "<w:p><w:r><w:t>see </w:t></w:r>" + test::pictureXML("rIdPicture", 100, 50) + "</w:p>";
    const Document document = read(parts);
    EXPECT_EQ(textOf(document), "see ");
    // The three bytes are U+FFFC in UTF-8, the character that holds a picture's place in the text.
    EXPECT_EQ(DocumentConverter::characters(*document.text, true), "see \xEF\xBF\xBC");
    const auto format = formatOf(*document.text, QString(QChar::ObjectReplacementCharacter));
    ASSERT_TRUE(format && format->isImageFormat());
    const QTextImageFormat picture = format->toImageFormat();
    EXPECT_DOUBLE_EQ(picture.width(), 100);
    EXPECT_DOUBLE_EQ(picture.height(), 50);
    // The image format carries only a name; the decoded image is a resource of the document under
    // that name.
    const QImage decoded = document.text->resource(QTextDocument::ImageResource, QUrl(picture.name())).value<QImage>();
    // Twice the shown 100 by 50 in each direction, and far below the 800 by 400 in the package.
    EXPECT_EQ(decoded.size(), QSize(200, 100));
    EXPECT_EQ(decoded.pixelColor(10, 10), QColor(Qt::red));
}

TEST_F(DocxReaderTest, TheLastSectionGivesPaperAndMargins) {
    WordParts parts;
    parts.body = paragraphXML("letter") + test::sectionXML(12240, 15840, 1440, 1800, 720, 1080);
    // Paper and margins are written in twentieths of a point and kept in points, so 12240 is 612
    // and 1800 is 90. The four margins all differ, so two of them exchanged would show.
    EXPECT_EQ(read(parts).layout, (PageLayout{612, 792, 72, 90, 36, 54}));
    parts.body = paragraphXML("none");
    // With no section properties the layout is the default one.
    EXPECT_EQ(read(parts).layout, PageLayout{});
}

TEST_F(DocxReaderTest, PartsOutsideThePackageAreNeverOpened) {
    // A picture beside the document and one anywhere on disk, named by relationships that lead out.
    test::writeFile(folder / "secret.png", toBytes(test::filledPNG(10, 10, Qt::blue)));
    WordParts parts;
    parts.relationships = {
        {"rIdFile", test::imageRelationship, "file://" + (folder / "secret.png").string(), true},
        {"rIdAbsolute", test::imageRelationship, (folder / "secret.png").string(), true},
        {"rIdClimb", test::imageRelationship, "../../secret.png"},
        {"rIdWeb", test::imageRelationship, "http://example.invalid/picture.png"},
    };
    parts.body = "<w:p><w:r><w:t>text</w:t></w:r>" + test::pictureXML("rIdFile", 10, 10) +
                 test::pictureXML("rIdAbsolute", 10, 10) + test::pictureXML("rIdClimb", 10, 10) +
                 test::pictureXML("rIdWeb", 10, 10) + "</w:p>";
    test::TempFolder inner;
    // The document lies two folders down, so that "../../secret.png" taken from its own folder
    // would reach the real picture. The test would prove less if that path led nowhere.
    std::filesystem::create_directories(folder / "a" / "b");
    test::writeFile(folder / "a" / "b" / "doc.docx", test::wordPackage(parts));
    const Document document = DocxReader::read(folder / "a" / "b" / "doc.docx");
    // Pictures count as characters here, so one loaded from any of the four targets would show
    // behind the text. A target that leads out costs only its picture, and the document is still
    // read.
    EXPECT_EQ(DocumentConverter::characters(*document.text, true), "text");
}

TEST_F(DocxReaderTest, EntitiesAreNeverExpanded) {
    test::writeFile(folder / "secret.txt", "the secret");
    WordParts parts;
    // Each entity repeats the one before it ten times, so d would grow to 10,000 letters. The last
    // one names a file that really exists beside the document.
    parts.doctype = "<!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                    "<!ENTITY secret SYSTEM \"file://" + (folder / "secret.txt").string() + "\">]>";
    parts.body = paragraphXML("x&d;y&secret;z");
    const std::string text = textOf(read(parts));
    EXPECT_EQ(text.find("the secret"), std::string::npos);
    // Twenty letters in a row would already mean that b had been expanded.
    EXPECT_EQ(text.find("aaaaaaaaaaaaaaaaaaaa"), std::string::npos);
    // Bounds the whole text, whatever form an unexpanded reference takes in it.
    EXPECT_LT(text.size(), 40u);
}

TEST_F(DocxReaderTest, APackageThatInflatesPastItsLimitFailsWithoutReadingItAll) {
    // Some 70 MiB of text inflate from a few hundred kilobytes.
    WordParts parts;
    // One letter repeated compresses extremely well, which keeps the package under 1 MiB, as the
    // next check confirms.
    parts.body = paragraphXML(std::string(70u << 20, 'a'));
    const Bytes bomb = test::wordPackage(parts);
    EXPECT_LT(bomb.size(), 1u << 20);
    EXPECT_EQ(failure(bomb), unreadable);

    // A picture part that inflates past what one part may hold.
    WordParts picture;
    picture.relationships = {{"rIdPicture", test::imageRelationship, "media/huge.png"}};
    // 40 MiB of zero bytes in the image part. The body is tiny here, so the failure comes from the
    // picture; unlike a target that leads out of the package, an oversized part fails the whole
    // reading.
    picture.files["word/media/huge.png"] = std::string(40u << 20, '\0');
    picture.body = "<w:p>" + test::pictureXML("rIdPicture", 10, 10) + "</w:p>";
    EXPECT_EQ(failure(test::wordPackage(picture)), unreadable);
}

TEST_F(DocxReaderTest, DamagedAndForeignFilesFail) {
    WordParts parts;
    parts.body = paragraphXML("fine");
    const Bytes good = test::wordPackage(parts);
    // The undamaged package must be readable first, or the failures below would say nothing about
    // the damage.
    EXPECT_EQ(failure(good), "");
    // A ZIP archive keeps its central directory at the end, so the first half lacks it.
    EXPECT_EQ(failure(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))), unreadable);
    EXPECT_EQ(failure(toBytes("plain words, not a package")), unreadable);
    // Damage inside the compressed main part.
    Bytes corrupted = good;
    const std::string name = "word/document.xml";
    // Finds the first place in the archive where the part's name is written; the damage starts a
    // little behind it.
    const auto at = std::search(corrupted.begin(), corrupted.end(), name.begin(), name.end());
    ASSERT_NE(at, corrupted.end());
    // The name has 17 characters, so this changes the bytes from 21 to 59 behind its start, 39 in
    // all. Combining with a value other than zero changes each byte for certain.
    for (auto byte = at + static_cast<std::ptrdiff_t>(name.size()) + 4; byte < at + 60 && byte < corrupted.end(); ++byte) {
        *byte ^= 0x5A;
    }
    EXPECT_EQ(failure(corrupted), unreadable);
    // Only the main part's checksum is wrong, alike in its local header and in the central directory:
    // its data inflates whole, but not to what the checksum says.
    Bytes wrongChecksum = good;
    // ZIP stores numbers with the lowest byte first, so the highest is taken first and moved up:
    // the bytes 50 4B 03 04 become 0x04034b50.
    const auto number = [&](std::size_t offset, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = value << 8 | wrongChecksum[offset + static_cast<std::size_t>(i)];
        return value;
    };
    int checksums = 0;
    // Tries each offset in turn instead of following the archive's structure. The bound leaves
    // room for the longer of the two headers and the name, so no read below goes past the end.
    for (std::size_t entry = 0; entry + 46 + name.size() <= wrongChecksum.size(); ++entry) {
        const bool local = number(entry, 4) == 0x04034b50;
        const bool central = number(entry, 4) == 0x02014b50;
        if (!local && !central) continue;
        // The name follows the fixed part of the header, which takes 30 bytes in a local header
        // and 46 in the central directory.
        const std::size_t nameAt = entry + (local ? 30 : 46);
        // The stored length is compared too, so a longer name that only begins like this one is
        // left alone.
        const bool isMain = number(entry + (local ? 26 : 28), 2) == name.size() &&
                            std::equal(name.begin(), name.end(), wrongChecksum.begin() + static_cast<std::ptrdiff_t>(nameAt));
        if (!isMain) continue;
        // The checksum lies at 14 in a local header and at 16 in the central directory. The same
        // bit is flipped in both, so the two copies still agree with each other.
        wrongChecksum[entry + (local ? 14 : 16)] ^= 0x01;
        ++checksums;
    }
    // Exactly one local and one central header must have been changed, otherwise the next check
    // wouldn't test what it means to.
    ASSERT_EQ(checksums, 2);
    EXPECT_EQ(failure(wrongChecksum), unreadable);
    WordParts elsewhere = parts;
    // The main part may have another name than word/document.xml and must still be found.
    elsewhere.mainPart = "content/main.xml";
    EXPECT_EQ(failure(test::wordPackage(elsewhere)), "");
    WordParts notWord = parts;
    // A closing tag for an element that is still needed leaves the main part's XML badly formed,
    // though the archive itself is intact.
    notWord.body = "</w:body>";
    EXPECT_EQ(failure(test::wordPackage(notWord)), unreadable);
}

TEST_F(DocxReaderTest, TheMainPartIsReadInTheEncodingItIsWrittenIn) {
    const QString body = QStringLiteral("<w:body><w:p><w:r><w:t>Grüße, café</w:t></w:r></w:p><w:p><w:r><w:t>zwei</w:t>"
                                        "</w:r></w:p></w:body></w:document>");
    const auto xml = [&](const char* encoding) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<w:document xmlns:w=\"http://schemas."
                              "openxmlformats.org/wordprocessingml/2006/main\">").arg(QLatin1String(encoding)) + body;
    };
    // The size is passed on because UTF-16 text contains zero bytes, at which a plain C string
    // would end.
    const auto bytes = [](const QByteArray& data) { return std::string(data.constData(), static_cast<std::size_t>(data.size())); };
    const auto utf16 = [&](const QString& text, QStringConverter::Encoding encoding) {
        QStringEncoder encode(encoding, QStringConverter::Flag::WriteBom);
        return bytes(encode(text));
    };
    // Both UTF-16 forms declare the same encoding name, so only the byte order mark tells them
    // apart. Latin-1 has no mark, and there the declaration alone decides.
    const std::vector<std::pair<const char*, std::string>> mainParts{
        {"UTF-8", bytes(xml("UTF-8").toUtf8())},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + bytes(xml("UTF-8").toUtf8())},
        {"UTF-16, little end first", utf16(xml("UTF-16"), QStringConverter::Utf16LE)},
        {"UTF-16, big end first", utf16(xml("UTF-16"), QStringConverter::Utf16BE)},
        {"Latin-1", bytes(xml("ISO-8859-1").toLatin1())},
    };
    for (const auto& [name, main] : mainParts) {
        WordParts parts;
        parts.mainXML = main;
        EXPECT_EQ(textOf(read(parts)), "Grüße, café\nzwei") << name;
    }
}

TEST_F(DocxReaderTest, AMainPartLongerThanOnePieceIsReadWholeHoweverItsCharactersFallAcrossPieces) {
    // Over 64 KiB of two- and four-byte characters, started at each even offset, so that in UTF-16 a
    // surrogate pair (and in UTF-8 a character) is cut where one piece of the inflated part ends.
    QString run;
    // Each round adds 6 bytes in UTF-8 (2 and 4) and also 6 in UTF-16 (2 and a pair of 2), so
    // 12,000 rounds make 72,000 bytes, more than 65,536.
    for (int i = 0; i < 12000; ++i) run += QStringLiteral("ä\U0001D11E");
    // Zero, one or two letters move the run by 0, 2 or 4 bytes in UTF-16, which are all the even
    // offsets within its 6-byte pattern.
    for (const QString& padding : {QString(), QStringLiteral("a"), QStringLiteral("aa")}) {
        const QString long_ = padding + run;
        const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<w:document xmlns:w=\"http://"
                                           "schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
                                           "<w:t>eins</w:t></w:r></w:p><w:p><w:r><w:t>%1</w:t></w:r></w:p><w:p><w:r>"
                                           "<w:t>zwei</w:t></w:r></w:p></w:body></w:document>").arg(long_);
        // The declaration in the text says UTF-16 in each round, so for UTF-8 the mark at the
        // start has to win over it.
        for (const auto encoding : {QStringConverter::Utf8, QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
            QStringEncoder encode(encoding, QStringConverter::Flag::WriteBom);
            const QByteArray bytes = encode(xml);
            WordParts parts;
            parts.mainXML = std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            // The short paragraphs on both sides show that nothing is lost before or after the
            // long one.
            EXPECT_EQ(textOf(read(parts)), "eins\n" + long_.toStdString() + "\nzwei")
                << "padding " << padding.size() << ", encoding " << static_cast<int>(encoding);
        }
    }
}

TEST_F(DocxReaderTest, NestingAndTablesPastTheirLimitsFail) {
    std::string nested = paragraphXML("deep");
    // Each round puts all that came before into the single cell of a new table, which gives 40
    // levels.
    for (int i = 0; i < 40; ++i) nested = "<w:tbl><w:tr><w:tc>" + nested + "</w:tc></w:tr></w:tbl>";
    WordParts deep;
    deep.body = nested;
    EXPECT_EQ(failure(test::wordPackage(deep)), unreadable);

    // Each level of tables doubles the time the layout takes over what they hold.
    const auto tables = [](int levels) {
        std::string body = paragraphXML("inside");
        for (int i = 0; i < levels; ++i) body = "<w:tbl><w:tr><w:tc>" + body + "</w:tc></w:tr></w:tbl>";
        WordParts parts;
        parts.body = body;
        return test::wordPackage(parts);
    };
    // The limit itself is still allowed: a document with exactly that many levels is read, and one
    // more fails.
    EXPECT_EQ(failure(tables(DocumentLimits::tableDepth + 1)), unreadable);
    EXPECT_EQ(failure(tables(DocumentLimits::tableDepth)), "");

    std::string row = "<w:tr>";
    // One row of 100 cells is refused too, without any nesting and with little text.
    for (int i = 0; i < 100; ++i) row += "<w:tc>" + paragraphXML("x") + "</w:tc>";
    WordParts wide;
    wide.body = "<w:tbl>" + row + "</w:tr></w:tbl>";
    EXPECT_EQ(failure(test::wordPackage(wide)), unreadable);
}

TEST_F(DocxReaderTest, AParagraphOfManyRunsIsWrittenInTimeThatGrowsWithTheRuns) {
    // The text document used to lay the paragraph out again after each run: 80,000 runs took
    // 12 seconds in an optimised build, and each doubling four times as long. Read in one edit they
    // take a fraction of a second of processor time; the limit leaves room for a slow machine.
    constexpr int runs = 80'000;
    std::string body = "<w:p>";
    // The runs are alike but written separately, so the reader has to handle 80,000 of them in a
    // single paragraph.
    for (int i = 0; i < runs; ++i) body += "<w:r><w:rPr><w:b/></w:rPr><w:t>ab </w:t></w:r>";
    body += "</w:p>";
    WordParts parts;
    parts.body = body;
    // Processor time of this thread is measured, not time on the wall, so other work on the
    // machine counts for little.
    const test::ThreadCPUClock::time_point start = test::ThreadCPUClock::now();
    const Document document = read(parts);
    EXPECT_LT(test::ThreadCPUClock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(document.text->blockCount(), 1);
    // Each run adds three characters, the space at its end among them, so 240,000 are expected.
    EXPECT_EQ(textOf(document).size(), std::size_t{runs} * 3);
    // The edit that builds the text must not remain as a step that can be undone.
    EXPECT_FALSE(document.text->isUndoAvailable());
}

TEST_F(DocxReaderTest, ACancelIsSeenBetweenParagraphs) {
    WordParts parts;
    parts.body = paragraphXML("one") + paragraphXML("two");
    test::writeFile(folder / "doc.docx", test::wordPackage(parts));
    std::stop_source stop;
    // The stop is requested before reading starts, so the result doesn't depend on timing. It must
    // surface as a CancellationError, not as the message for an unreadable document.
    stop.request_stop();
    EXPECT_THROW(DocxReader::read(folder / "doc.docx", stop.get_token()), CancellationError);
}

TEST(DocxPackageTest, TargetsResolveInsideThePackageOnly) {
    struct Case {
        const char* from;
        const char* target;
        std::optional<std::string> expected;
    };
    // A target is taken from the folder of the part that names it, or from the package's root when
    // it starts with one slash. Steps up are allowed while they stay inside: from word/, one leads
    // to the root and a second leaves the package. Addresses with a scheme, server paths, drive
    // letters and an empty target give no part at all.
    const Case cases[] = {
        {"word/document.xml", "media/a.png", "word/media/a.png"},
        {"word/document.xml", "./media/../media/a.png", "word/media/a.png"},
        {"word/document.xml", "../customXml/item.xml", "customXml/item.xml"},
        {"word/document.xml", "/word/styles.xml", "word/styles.xml"},
        {"", "word/document.xml", "word/document.xml"},
        {"word/document.xml", "../../secret.png", std::nullopt},
        {"word/document.xml", "http://example.com/a.png", std::nullopt},
        {"word/document.xml", "file:///etc/passwd", std::nullopt},
        {"word/document.xml", "//server/share/a.png", std::nullopt},
        {"word/document.xml", "C:\\\\a.png", std::nullopt},
        {"word/document.xml", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DocxPackage::resolve(c.from, c.target), c.expected) << c.target;
}

} // namespace
} // namespace ostrel

/*
 * Checks how border declarations in a Word table become styles, widths and colours, how one set of
 * declarations is laid over another, and which edges a cell ends up drawing. Short XML fragments
 * go through bordersOf into DocxBorders::parse, and the result is read side by side, combined with
 * overlaid, or handed with a cell's place to setCellBorders. A side that isn't declared stays
 * empty, while a side declared without a line is present but not drawn; the tests keep these two
 * states apart.
 */
#include "document/DocxBorders.h"

#include "TextDocumentProbes.h"

#include <pugixml.hpp>

#include <QTextTableCellFormat>

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

using Style = QTextFrameFormat::BorderStyle;

// The borders element `xml` declares (its element is a w:tblBorders or w:tcBorders).
DocxBorders bordersOf(const std::string& xml) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(("<w:tblBorders xmlns:w=\"w\">" + xml + "</w:tblBorders>").c_str()));
    // The parser gets the wrapping borders element itself, which is the document's first child,
    // not the document node.
    return DocxBorders::parse(document.first_child());
}

TEST(DocxBordersTest, ReadsEachLinesStyleWidthAndColour) {
    struct Case {
        const char* xml;
        DocxBorder expected;
    };
    // Sizes are eighths of a point and widths are pixels at 96 to the inch, so the width is the
    // size divided by 6: 12 gives 2. With no size the width is that of size 2, and 5000 is held to
    // 16 pixels. A size of zero or less gives no line, whatever the style says.
    const Case cases[] = {
        {R"(<w:top w:val="single" w:sz="4" w:color="FF0000"/>)", {Style::BorderStyle_Solid, 4 / 6.0, Qt::red}},
        {R"(<w:top w:val="double" w:sz="12" w:color="auto"/>)", {Style::BorderStyle_Double, 2, Qt::black}},
        {R"(<w:top w:val="dashed"/>)", {Style::BorderStyle_Dashed, 2 / 6.0, Qt::black}},
        {R"(<w:top w:val="dotted" w:sz="8" w:color="00ff00"/>)", {Style::BorderStyle_Dotted, 8 / 6.0, Qt::green}},
        {R"(<w:top w:val="thick" w:sz="5000"/>)", {Style::BorderStyle_Solid, 16, Qt::black}},
        {R"(<w:top w:val="single" w:sz="-3"/>)", {Style::BorderStyle_None, 0, Qt::black}},
        {R"(<w:top w:val="single" w:sz="0"/>)", {Style::BorderStyle_None, 0, Qt::black}},
        {R"(<w:top w:val="nil"/>)", {Style::BorderStyle_None, 0, Qt::black}},
        {R"(<w:top w:val="none" w:sz="4"/>)", {Style::BorderStyle_None, 0, Qt::black}},
    };
    for (const Case& c : cases) {
        const auto top = bordersOf(c.xml)[DocxBorders::top];
        // A declared side must be present even when it draws nothing, and the lines below
        // dereference it.
        ASSERT_TRUE(top) << c.xml;
        EXPECT_EQ(top->style, c.expected.style) << c.xml;
        EXPECT_NEAR(top->width, c.expected.width, 1e-9) << c.xml;
        EXPECT_EQ(top->colour, c.expected.colour) << c.xml;
        EXPECT_EQ(top->drawn(), c.expected.style != Style::BorderStyle_None) << c.xml;
    }
}

TEST(DocxBordersTest, SidesUnsaidStayOpenToWhatLiesUnder) {
    // The start side is read as left, and in the next set the end side as right.
    const DocxBorders style = bordersOf(R"(<w:top w:val="single"/><w:start w:val="single"/><w:insideH w:val="single"/>)");
    EXPECT_TRUE(style[DocxBorders::top] && style[DocxBorders::left] && style[DocxBorders::insideHorizontal]);
    EXPECT_FALSE(style[DocxBorders::bottom] || style[DocxBorders::right] || style[DocxBorders::insideVertical]);

    // The argument wins on the sides it declares, and the others come through from the style
    // beneath.
    const DocxBorders table = style.overlaid(bordersOf(R"(<w:insideH w:val="nil"/><w:end w:val="double"/>)"));
    EXPECT_EQ(table[DocxBorders::top], style[DocxBorders::top]);
    EXPECT_EQ(table[DocxBorders::left], style[DocxBorders::left]);
    ASSERT_TRUE(table[DocxBorders::insideHorizontal]);
    EXPECT_FALSE(table[DocxBorders::insideHorizontal]->drawn()) << "declared without a line, over one";
    ASSERT_TRUE(table[DocxBorders::right]);
    EXPECT_EQ(table[DocxBorders::right]->style, Style::BorderStyle_Double);
    EXPECT_FALSE(table[DocxBorders::bottom]);
}

TEST(DocxBordersTest, ACellTakesTheTablesOuterBordersOnItsEdgeAndItsInsideBordersWithin) {
    // Top and left solid, the rows parted by dotted lines, the columns by nothing, no bottom or right.
    const DocxBorders table = bordersOf(R"(<w:top w:val="single" w:sz="8"/><w:left w:val="single"/>)"
                                        R"(<w:insideH w:val="dotted"/><w:insideV w:val="nil"/>)");
    // Writes the drawn edges in the order top, left, bottom, right, each letter followed by "."
    // for a dotted line or "-" for another.
    const auto edges = [&](CellPlace place, const std::string& cellXML = "") {
        QTextTableCellFormat format;
        setCellBorders(format, place, table, bordersOf(cellXML));
        return test::drawnEdges(format, [](Style style) { return style == Style::BorderStyle_Dotted ? "." : "-"; });
    };
    // A 3 × 2 table.
    EXPECT_EQ(edges({0, 0, 1, 1, 3, 2}), "T-L-B.");
    // The place is row, column, the two spans, then the table's rows and columns. This cell has
    // the table's solid top, nothing on its left because the inside line is nil, dots below, and
    // no right side since the table declares none.
    EXPECT_EQ(edges({0, 1, 1, 1, 3, 2}), "T-B.");
    EXPECT_EQ(edges({1, 0, 1, 1, 3, 2}), "T.L-B.");
    EXPECT_EQ(edges({2, 1, 1, 1, 3, 2}), "T.");
    EXPECT_EQ(edges({1, 0, 2, 2, 3, 2}), "T.L-") << "a merged cell reaching the last row and column";
    EXPECT_EQ(edges({0, 0, 1, 1, 3, 2}, R"(<w:top w:val="nil"/><w:right w:val="dotted"/>)"), "L-B.R.")
        << "the cell's own declarations win";
    QTextTableCellFormat format;
    // The only cell of a table touches all four outer edges, so its top comes from the table's own
    // top line of size 8.
    setCellBorders(format, {0, 0, 1, 1, 1, 1}, table, {});
    EXPECT_DOUBLE_EQ(format.topBorder(), 8 / 6.0);
    EXPECT_EQ(format.topBorderBrush().color(), QColor(Qt::black));
}

} // namespace
} // namespace ostrel

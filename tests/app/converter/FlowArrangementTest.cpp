/*
 * Checks the flow arrangement first as plain arithmetic on sizes and then through the Qt layout
 * that applies it to widgets. The arithmetic tests go from breaking children into rows, to the
 * total size, to the position of each child, with a gap of 6 between neighbours and between rows.
 * The layout test repeats the same kind of figures with real widgets and adds what only widgets
 * have: hidden children, an offset rectangle and removal.
 */
#include "converter/FlowArrangement.h"
#include "converter/FlowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

using Size = FlowArrangement::Size;
using Row = FlowArrangement::Row;
using Placement = FlowArrangement::Placement;

constexpr double infinity = std::numeric_limits<double>::infinity();
const FlowArrangement flow{6};

TEST(FlowArrangementTest, RowsBreakWhenTheNextChildWouldPassTheWidth) {
    // The first two children need 50 + 6 + 60 = 116 and all three need 116 + 6 + 70 = 192, so the
    // widths 115, 116 and 192 test both sides of a break. A row lists the indexes of its children,
    // the width they use and the height of the tallest.
    const std::vector<Size> three{{50, 20}, {60, 16}, {70, 20}};
    struct Case {
        const char* name;
        std::vector<Size> children;
        double width;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"no children", {}, 100, {}},
        {"the third passes 122", three, 122, {{{0, 1}, 116, 20}, {{2}, 70, 20}}},
        {"reaching the width exactly still fits", three, 116, {{{0, 1}, 116, 20}, {{2}, 70, 20}}},
        {"one point less breaks", three, 115, {{{0}, 50, 20}, {{1}, 60, 16}, {{2}, 70, 20}}},
        {"all in one row", three, 192, {{{0, 1, 2}, 192, 20}}},
        {"no width limit", three, infinity, {{{0, 1, 2}, 192, 20}}},
        {"a width of 0 gives every child a row", three, 0, {{{0}, 50, 20}, {{1}, 60, 16}, {{2}, 70, 20}}},
        {"a wide child stands alone and overflows", {{30, 20}, {300, 20}, {30, 20}}, 100,
         {{{0}, 30, 20}, {{1}, 300, 20}, {{2}, 30, 20}}},
        {"a wide child first", {{300, 20}, {30, 20}, {30, 20}}, 100, {{{0}, 300, 20}, {{1, 2}, 66, 20}}},
    };
    for (const Case& c : cases) EXPECT_EQ(flow.rows(c.children, c.width), c.rows) << c.name;
}

TEST(FlowArrangementTest, TheSizeIsTheProposedWidthByTheRowsAndTheGapsBetweenThem) {
    // The three heights differ, so a total shows which child set the height of a row. At width 122
    // the rows are 20 and 24 high, which gives 50 with the gap.
    const std::vector<Size> three{{50, 20}, {60, 16}, {70, 24}};
    struct Case {
        const char* name;
        std::vector<Size> children;
        std::optional<double> width;
        Size size;
    };
    // A missing width and an infinite one both give a single row, but they are reported
    // differently: the first yields the 192 the children use, the second stays infinite.
    const Case cases[] = {
        {"no children, a width", {}, 122, {122, 0}},
        {"no children, no width", {}, std::nullopt, {0, 0}},
        {"no width: one row", three, std::nullopt, {192, 24}},
        {"two rows", three, 122, {122, 20 + 6 + 24}},
        {"three rows", three, 0, {0, 20 + 6 + 16 + 6 + 24}},
        {"an overflowing child keeps the proposed width", {{300, 20}}, 100, {100, 20}},
        {"an infinite width is taken as given", three, infinity, {infinity, 24}},
    };
    for (const Case& c : cases) EXPECT_EQ(flow.sizeThatFits(c.children, c.width), c.size) << c.name;
}

TEST(FlowArrangementTest, ChildrenArePlacedFlushLeftAndCentredInTheirRow) {
    // The bounds start at (10, 5) and are 122 wide. The first two children use 116 of that; 70 and
    // 300 then each need a new row. Centring is vertical only, within the height of the row.
    const std::vector<Size> children{{50, 16}, {60, 20}, {70, 20}, {300, 10}};
    const std::vector<Placement> expected{
        {10, 5 + 2, {50, 16}},             // 16 high in a row of 20: 2 below the top
        {10 + 50 + 6, 5, {60, 20}},
        {10, 5 + 20 + 6, {70, 20}},        // the second row
        {10, 5 + 20 + 6 + 20 + 6, {300, 10}},  // wider than the bounds: at the left edge, at full width
    };
    EXPECT_EQ(flow.placements(children, 10, 5, 122), expected);
    EXPECT_TRUE(flow.placements({}, 0, 0, 100).empty());
}

TEST(FlowLayoutTest, PlacesWidgetsAtTheirSizeHintsAndFollowsTheWidth) {
    QWidget container;
    auto* layout = new FlowLayout(6, &container);
    std::vector<QWidget*> children;
    for (const int width : {50, 60, 70}) {
        auto* child = new QWidget(&container);
        child->setFixedSize(width, 20);
        layout->addWidget(child);
        children.push_back(child);
    }
    // At 500 by 40 this widget would change the size hint and the row heights checked below if it
    // were counted.
    auto* hidden = new QWidget(&container);
    hidden->setFixedSize(500, 40);
    layout->addWidget(hidden);
    hidden->hide();

    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->sizeHint(), QSize(50 + 6 + 60 + 6 + 70, 20)) << "the hidden widget takes no place";
    EXPECT_EQ(layout->heightForWidth(122), 20 + 6 + 20);
    EXPECT_EQ(layout->heightForWidth(500), 20);
    // The minimum is the widest visible child by one row, since a narrower container can still
    // stack the children.
    EXPECT_EQ(layout->minimumSize(), QSize(70, 20));

    // The rectangle's own origin is part of each position: the second child starts at 3 + 50 + 6,
    // and the second row at 4 + 20 + 6.
    layout->setGeometry(QRect(3, 4, 122, 46));
    EXPECT_EQ(children[0]->geometry(), QRect(3, 4, 50, 20));
    EXPECT_EQ(children[1]->geometry(), QRect(3 + 56, 4, 60, 20));
    EXPECT_EQ(children[2]->geometry(), QRect(3, 4 + 26, 70, 20));

    // takeAt hands the layout item over to the caller, who has to delete it; the widget itself
    // remains a child of the container. The count still includes the hidden widget, while the hint
    // covers just the 60 and the 70.
    delete layout->takeAt(0);
    EXPECT_EQ(layout->count(), 3);
    EXPECT_EQ(layout->sizeHint(), QSize(60 + 6 + 70, 20));
}

} // namespace
} // namespace ostrel

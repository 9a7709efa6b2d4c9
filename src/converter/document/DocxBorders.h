#pragma once

#include <QColor>
#include <QTextFrameFormat>

#include <array>
#include <optional>

namespace pugi {
class xml_node;
}

class QTextTableCellFormat;

namespace ostrel {

// One border line as a Word document declares it (w:top, w:insideH, … with w:val, w:sz, w:color).
struct DocxBorder {
    // No line: "nil", "none", or a width of 0.
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
    double width = 0;           // pixels of 1/96 inch
    QColor colour = Qt::black;  // "auto" is black

    static DocxBorder parse(const pugi::xml_node& border);

    bool drawn() const { return style != QTextFrameFormat::BorderStyle_None && width > 0; }
    bool operator==(const DocxBorder&) const = default;
};

// The borders a table (w:tblBorders) or a cell (w:tcBorders) declares, each absent where the
// declaration says nothing of it, so that those of a table style, of the table and of a cell can be
// laid over each other.
struct DocxBorders {
    enum Side { top, left, bottom, right, insideHorizontal, insideVertical };
    std::array<std::optional<DocxBorder>, 6> sides{};

    // w:tblBorders or w:tcBorders; "start" and "end" are read as left and right.
    static DocxBorders parse(const pugi::xml_node& borders);

    // These borders with every one `over` declares put in its place.
    DocxBorders overlaid(const DocxBorders& over) const;

    const std::optional<DocxBorder>& operator[](Side side) const { return sides[side]; }
    bool operator==(const DocxBorders&) const = default;
};

// Where a cell lies in its table: its first row and column and how many it spans, of how many.
struct CellPlace {
    int row = 0, column = 0, rows = 1, columns = 1;
    int tableRows = 1, tableColumns = 1;
};

// Gives `format` the borders of the cell at `place`: for each edge the cell's own declaration, else
// the table's (its outer border on the table's edge, its inside border within). An edge declared
// with no line, or declared nowhere, is left without one.
void setCellBorders(QTextTableCellFormat& format, const CellPlace& place, const DocxBorders& table,
                    const DocxBorders& cell);

} // namespace ostrel

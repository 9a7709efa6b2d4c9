/*
 * Turns the border declarations of Word tables and cells into border properties of Qt table cells.
 * Each declaration is parsed into a style, a pixel width and a colour, and a set of them keeps an
 * undeclared side apart from one declared without a line. That difference lets a later set take a
 * line away as well as replace it when sets are laid over each other. setCellBorders comes last:
 * it chooses one declaration for each edge of a cell and writes it only if it draws something.
 */
#include "document/DocxBorders.h"

#include <pugixml.hpp>

#include <QBrush>
#include <QTextTableCellFormat>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace ostrel {

namespace {

// Word's widths are eighths of a point, up to 96 (12 points); a pixel is 3/4 of a point.
constexpr double largestEighths = 96;
constexpr double eighthsPerPixel = 6;

// A missing attribute arrives here as empty text and so means no line. Matching is case-sensitive,
// and an unknown name falls through to a solid line, so that a border of an unlisted kind still
// shows.
QTextFrameFormat::BorderStyle styleOf(std::string_view value) {
    using Style = QTextFrameFormat::BorderStyle;
    if (value.empty() || value == "nil" || value == "none") return Style::BorderStyle_None;
    if (value == "double" || value == "triple" || value.starts_with("thinThick") || value.starts_with("thickThin")) {
        return Style::BorderStyle_Double;
    }
    if (value == "dotted") return Style::BorderStyle_Dotted;
    if (value == "dashed" || value == "dashSmallGap") return Style::BorderStyle_Dashed;
    if (value == "dotDash") return Style::BorderStyle_DotDash;
    if (value == "dotDotDash") return Style::BorderStyle_DotDotDash;
    if (value == "inset") return Style::BorderStyle_Inset;
    if (value == "outset") return Style::BorderStyle_Outset;
    if (value == "threeDEmboss") return Style::BorderStyle_Ridge;
    if (value == "threeDEngrave") return Style::BorderStyle_Groove;
    return Style::BorderStyle_Solid;  // single, thick, wave, art borders, …
}

} // namespace

DocxBorder DocxBorder::parse(const pugi::xml_node& border) {
    DocxBorder result;
    result.style = styleOf(border.attribute("w:val").value());
    // Leaves width and colour at their defaults, so any two "nil" or "none" declarations compare
    // equal whatever size or colour they state.
    if (result.style == QTextFrameFormat::BorderStyle_None) return result;
    // A line of no stated width is Word's thinnest, a quarter point.
    double eighths = 2;
    // pugixml gives empty text, not null, for a missing attribute, so looking at the first
    // character is enough to tell that a width is stated.
    if (const char* size = border.attribute("w:sz").value(); *size) {
        char* end = nullptr;
        const double value = std::strtod(size, &end);
        // strtod also accepts "inf" and "nan", which isfinite turns away; those and text without a
        // number keep the default of 2. A negative width becomes 0, and 200 becomes 96, which is
        // 16 pixels.
        if (end != size && std::isfinite(value)) eighths = std::clamp(value, 0.0, largestEighths);
    }
    // A w:sz of 12 is 1.5 points, and 12 / 6 gives 2 pixels.
    result.width = eighths / eighthsPerPixel;
    if (result.width <= 0) result.style = QTextFrameFormat::BorderStyle_None;
    const std::string_view colour = border.attribute("w:color").value();
    // Only six characters can be a colour here; "auto" has four and keeps the default black, as do
    // six characters that are not hexadecimal digits.
    if (colour.size() == 6) {
        const QColor parsed(QString::fromLatin1("#") + QString::fromLatin1(colour.data(), 6));
        if (parsed.isValid()) result.colour = parsed;
    }
    return result;
}

DocxBorders DocxBorders::parse(const pugi::xml_node& borders) {
    DocxBorders result;
    if (!borders) return result;
    // Order matters where both spellings of a side are present: the later entry overwrites the
    // earlier, so w:start wins over w:left and w:end over w:right.
    const std::pair<const char*, Side> names[] = {
        {"w:top", top},     {"w:left", left},         {"w:start", left},          {"w:bottom", bottom},
        {"w:right", right}, {"w:end", right},         {"w:insideH", insideHorizontal}, {"w:insideV", insideVertical},
    };
    for (const auto& [name, side] : names) {
        if (const pugi::xml_node border = borders.child(name)) result.sides[side] = DocxBorder::parse(border);
    }
    return result;
}

DocxBorders DocxBorders::overlaid(const DocxBorders& over) const {
    DocxBorders result = *this;
    for (std::size_t i = 0; i < sides.size(); ++i) {
        // Tests whether the side is declared, not whether it is drawn: a "nil" in `over` replaces
        // a solid line and so removes it.
        if (over.sides[i]) result.sides[i] = over.sides[i];
    }
    return result;
}

void setCellBorders(QTextTableCellFormat& format, const CellPlace& place, const DocxBorders& table,
                    const DocxBorders& cell) {
    using Side = DocxBorders::Side;
    struct Edge {
        Side side;
        bool outer;    // on the table's edge
        Side inside;   // the table's border for this edge within the table
        QTextFormat::Property width, style, brush;
    };
    // A cell touches the far edge by where its span ends: row 1 spanning 2 rows in a table of 3
    // gives 1 + 2 >= 3, so its bottom is outer.
    const Edge edges[] = {
        {Side::top, place.row == 0, Side::insideHorizontal, QTextFormat::TableCellTopBorder,
         QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellTopBorderBrush},
        {Side::bottom, place.row + place.rows >= place.tableRows, Side::insideHorizontal,
         QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
         QTextFormat::TableCellBottomBorderBrush},
        {Side::left, place.column == 0, Side::insideVertical, QTextFormat::TableCellLeftBorder,
         QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellLeftBorderBrush},
        {Side::right, place.column + place.columns >= place.tableColumns, Side::insideVertical,
         QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
         QTextFormat::TableCellRightBorderBrush},
    };
    for (const Edge& edge : edges) {
        // The choice is made before drawn() is asked, so a cell's "nil" hides the table's line
        // instead of falling back to it. Inside borders are taken from `table` alone.
        const std::optional<DocxBorder>& border = cell[edge.side] ? cell[edge.side] : table[edge.outer ? edge.side : edge.inside];
        if (!border || !border->drawn()) continue;
        format.setProperty(edge.width, border->width);
        format.setProperty(edge.style, static_cast<int>(border->style));
        format.setProperty(edge.brush, QBrush(border->colour));
    }
}

} // namespace ostrel

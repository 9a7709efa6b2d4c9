#include "document/TableColumns.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace ostrel {

namespace {

// Lengths in text formats are pixels of 1/96 inch.
constexpr double formatUnitsPerInch = 96;
// What a word is given beyond its measured width, in device units and as a share of it: the layout's
// glyph positions are rounded, and a word a hair too wide is still broken.
constexpr double slack = 1;
constexpr double slackShare = 0.02;

class Fitter {
public:
    Fitter(const QTextDocument& document, const QPaintDevice& device)
        : document_(document), device_(device), formatUnit_(device.logicalDpiX() / formatUnitsPerInch) {}

    // Fits the tables within `frame`, laid out in `room`.
    void fitTablesIn(QTextFrame& frame, double room) {
        for (QTextFrame* child : frame.childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(child)) {
                fit(*table, room);
            } else {
                fitTablesIn(*child, room);
            }
        }
    }

private:
    double fromFormat(double length) const { return length * formatUnit_; }

    // The widest run of characters in the paragraph with no space or object between them, with the
    // paragraph's indents.
    double longestWord(const QTextBlock& block) const {
        double longest = 0;
        double word = 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QFontMetricsF metrics(fragment.charFormat().font().resolve(document_.defaultFont()), &device_);
            const QString text = fragment.text();
            qsizetype start = 0;
            for (qsizetype i = 0; i <= text.size(); ++i) {
                const bool ends = i == text.size() || text[i].isSpace() ||
                                  text[i] == QChar::ObjectReplacementCharacter || text[i] == QChar::LineSeparator;
                if (!ends) continue;
                if (i > start) word += metrics.horizontalAdvance(text.mid(start, i - start));
                if (i < text.size()) {
                    longest = std::max(longest, word);
                    word = 0;
                }
                start = i + 1;
            }
        }
        longest = std::max(longest, word);
        if (longest <= 0) return 0;
        const QTextBlockFormat format = block.blockFormat();
        const double indents = format.leftMargin() + format.rightMargin() + std::max(0.0, format.textIndent());
        return longest * (1 + slackShare) + slack + fromFormat(std::max(0.0, indents));
    }

    // What a cell takes beside its content: its paddings and its borders.
    double cellFrame(const QTextTable& table, const QTextTableCell& cell) const {
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        const double padding = table.format().cellPadding();
        const double left = format.hasProperty(QTextFormat::TableCellLeftPadding) ? format.leftPadding() : padding;
        const double right = format.hasProperty(QTextFormat::TableCellRightPadding) ? format.rightPadding() : padding;
        return fromFormat(left + right + format.leftBorder() + format.rightBorder());
    }

    // What a table takes beside its columns: margins, borders and spacing.
    double tableFrame(const QTextTable& table) const {
        const QTextTableFormat format = table.format();
        const int columns = table.columns();
        return fromFormat(2 * (format.margin() + format.border() + format.padding()) +
                          (columns + 1) * format.cellSpacing() + 2 * columns * format.border());
    }

    // The least width of each column: its widest word, or the least width of a table in it, with
    // the cell's paddings and borders. Cells that span columns count for none of them.
    const std::vector<double>& least(QTextTable& table) {
        if (const auto found = least_.find(&table); found != least_.end()) return found->second;
        std::vector<double> widths(static_cast<std::size_t>(table.columns()), 0);
        for (int r = 0; r < table.rows(); ++r) {
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (cell.row() != r || cell.column() != c || cell.columnSpan() != 1) continue;
                double content = 0;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (it.currentBlock().isValid()) content = std::max(content, longestWord(it.currentBlock()));
                    if (auto* inner = qobject_cast<QTextTable*>(it.currentFrame())) {
                        const std::vector<double>& columns = least(*inner);
                        content = std::max(content, std::accumulate(columns.begin(), columns.end(), 0.0) + tableFrame(*inner));
                    }
                }
                if (content > 0) {
                    double& width = widths[static_cast<std::size_t>(c)];
                    width = std::max(width, content + cellFrame(table, cell));
                }
            }
        }
        return least_[&table] = std::move(widths);
    }

    // The shares of its width the table's columns are laid out at; empty unless each is one.
    static std::vector<double> shares(const QTextTable& table) {
        const int columns = table.columns();
        const QList<QTextLength> constraints = table.format().columnWidthConstraints();
        if (columns == 0 || constraints.size() != columns) return {};
        double sum = 0;
        for (const QTextLength& length : constraints) {
            if (length.type() != QTextLength::PercentageLength || !(length.rawValue() >= 0)) return {};
            sum += length.rawValue();
        }
        std::vector<double> result(static_cast<std::size_t>(columns), 1.0 / columns);
        if (sum > 0) {
            for (int c = 0; c < columns; ++c) result[static_cast<std::size_t>(c)] = constraints[c].rawValue() / sum;
        }
        return result;
    }

    // Lays the table's columns out as wide as their words in `room`, where they fit, and then the
    // tables in its cells in the width of their cell.
    void fit(QTextTable& table, double room) {
        const double outside = tableFrame(table);
        const QTextLength declared = table.format().width();
        double tableWidth = room;
        if (declared.type() == QTextLength::PercentageLength) tableWidth = declared.rawValue() / 100 * room;
        if (declared.type() == QTextLength::FixedLength) tableWidth = fromFormat(declared.rawValue());
        tableWidth = std::max(0.0, tableWidth - outside);
        const double space = std::max(0.0, room - outside);

        std::vector<double> widths;
        if (const std::vector<double> parts = shares(table); !parts.empty()) {
            const std::vector<double>& needed = least(table);
            widths = parts;
            for (double& width : widths) width *= tableWidth;
            const double total = std::accumulate(needed.begin(), needed.end(), 0.0);
            bool narrow = false;
            for (std::size_t i = 0; i < parts.size(); ++i) narrow = narrow || widths[i] < needed[i];
            if (narrow && total <= space) widen(table, widths, needed, std::max(tableWidth, total), room, outside);
        }
        for (int r = 0; r < table.rows(); ++r) {
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (cell.row() != r || cell.column() != c) continue;
                double cellWidth = space;
                if (!widths.empty()) {
                    cellWidth = 0;
                    for (int k = c; k < c + cell.columnSpan() && k < table.columns(); ++k) {
                        cellWidth += widths[static_cast<std::size_t>(k)];
                    }
                }
                cellWidth = std::max(0.0, cellWidth - cellFrame(table, cell));
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (auto* inner = qobject_cast<QTextTable*>(it.currentFrame())) fit(*inner, cellWidth);
                }
            }
        }
    }

    // Gives each column at least its `needed` width within `total`, taking it from the columns with
    // width to spare in proportion to what they spare, and sets the table's format to the result.
    static void widen(QTextTable& table, std::vector<double>& widths, const std::vector<double>& needed, double total,
                      double room, double outside) {
        const double scale = std::accumulate(widths.begin(), widths.end(), 0.0);
        double missing = 0;
        double spare = 0;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            widths[i] = scale > 0 ? widths[i] * total / scale : total / static_cast<double>(widths.size());
            if (widths[i] < needed[i]) {
                missing += needed[i] - widths[i];
                widths[i] = needed[i];
            } else {
                spare += widths[i] - needed[i];
            }
        }
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (widths[i] > needed[i] && spare > 0) widths[i] -= (widths[i] - needed[i]) * std::min(1.0, missing / spare);
        }
        QTextTableFormat format = table.format();
        QList<QTextLength> constraints;
        for (double width : widths) constraints.append(QTextLength(QTextLength::PercentageLength, 100 * width / total));
        format.setColumnWidthConstraints(constraints);
        if (room > 0) format.setWidth(QTextLength(QTextLength::PercentageLength, std::min(100.0, 100 * (total + outside) / room)));
        table.setFormat(format);
    }

    const QTextDocument& document_;
    const QPaintDevice& device_;
    double formatUnit_;
    std::map<const QTextTable*, std::vector<double>> least_;
};

} // namespace

void keepColumnsAsWideAsTheirWords(QTextDocument& document, double width, const QPaintDevice& device) {
    Fitter(document, device).fitTablesIn(*document.rootFrame(), width);
}

} // namespace ostrel

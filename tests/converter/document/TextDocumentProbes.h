#pragma once

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrameFormat>
#include <QTextTableCellFormat>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace ostrel::test {

// The character format of the first run of `document` whose text is exactly `text`.
inline std::optional<QTextCharFormat> formatOf(const QTextDocument& document, const QString& text) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text() == text) return it.fragment().charFormat();
        }
    }
    return std::nullopt;
}

// The first paragraph of `document` that holds `text`; invalid when none does.
inline QTextBlock blockWith(const QTextDocument& document, const QString& text) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(text)) return block;
    }
    return {};
}

// The edges of a table cell that draw a line, top, left, bottom and right: each as its letter (T, L,
// B, R) followed by what `mark` writes for its style.
inline std::string drawnEdges(const QTextTableCellFormat& format,
                              const std::function<std::string(QTextFrameFormat::BorderStyle)>& mark) {
    const std::pair<char, QTextFormat::Property> sides[] = {{'T', QTextFormat::TableCellTopBorderStyle},
                                                           {'L', QTextFormat::TableCellLeftBorderStyle},
                                                           {'B', QTextFormat::TableCellBottomBorderStyle},
                                                           {'R', QTextFormat::TableCellRightBorderStyle}};
    std::string edges;
    for (const auto& [letter, property] : sides) {
        if (!format.hasProperty(property)) continue;
        edges += letter;
        edges += mark(static_cast<QTextFrameFormat::BorderStyle>(format.intProperty(property)));
    }
    return edges;
}

} // namespace ostrel::test

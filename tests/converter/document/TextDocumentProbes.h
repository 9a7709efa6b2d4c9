#pragma once

#include <QTextBlock>
#include <QTextDocument>

#include <optional>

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

} // namespace ostrel::test

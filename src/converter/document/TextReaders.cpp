/*
 * Builds documents in two ways: plain text fills a text document at once, while HTML is only
 * brought to UTF-8 and handed on for chunked reading, its text document left null.
 */
#include "document/TextReaders.h"

#include "document/HTMLChunks.h"
#include "document/TextDecoding.h"
#include "vocabulary/ConversionError.h"

#include <algorithm>

namespace ostrel::TextReaders {

namespace {

// The text without the characters the text document uses for its own structure.
QString withoutStructureMarks(QString text) {
    text.removeIf([](QChar c) { return c == QChar::ObjectReplacementCharacter || (c >= u'\xFDD0' && c <= u'\xFDEF'); });
    return text;
}

} // namespace

Document plainText(const Bytes& bytes) {
    const QString text = withoutStructureMarks(TextDecoding::plainText(bytes));
    // Separators number one less than lines, hence `>=`: were the limit 100, 99 would pass and 100
    // be refused. Counting first spares building an oversized document.
    if (text.count(u'\n') + text.count(QChar::ParagraphSeparator) >= DocumentLimits::lines) {
        throw ConversionError::unreadableDocument();
    }
    Document document{std::make_unique<BoundedTextDocument>(), PageLayout{}};
    document.text->setPlainText(text);
    return document;
}

Document html(Bytes bytes, std::size_t chunkBytes) {
    return Document{nullptr, PageLayout{},
                    std::make_unique<HTMLChunks>(TextDecoding::htmlAsUTF8(std::move(bytes)), chunkBytes)};
}

} // namespace ostrel::TextReaders

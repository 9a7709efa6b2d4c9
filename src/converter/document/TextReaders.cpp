#include "document/TextReaders.h"

#include "document/TextDecoding.h"
#include "text/HTMLText.h"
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
    if (text.count(u'\n') + text.count(QChar::ParagraphSeparator) >= DocumentLimits::lines) {
        throw ConversionError::unreadableDocument();
    }
    Document document{std::make_unique<BoundedTextDocument>(), PageLayout{}};
    document.text->setPlainText(text);
    return document;
}

Document html(Bytes bytes) {
    const QString source = TextDecoding::html(bytes);
    // The reader holds much more than the file while it reads; the file's bytes go first.
    bytes = Bytes();
    // The depth is known before the reader builds anything, which past these limits would take
    // minutes or the whole stack.
    constexpr HTMLNesting limits{DocumentLimits::htmlDepth, DocumentLimits::tableDepth};
    const HTMLNesting nesting = htmlNesting(source.toStdString(), limits);
    if (nesting.elements > limits.elements || nesting.tables > limits.tables) {
        throw ConversionError::unreadableDocument();
    }
    Document document{std::make_unique<BoundedTextDocument>(), PageLayout{}};
    document.text->setHtml(source);
    if (document.text->blockCount() > DocumentLimits::lines) throw ConversionError::unreadableDocument();
    return document;
}

} // namespace ostrel::TextReaders

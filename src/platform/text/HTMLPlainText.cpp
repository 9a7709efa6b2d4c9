/*
 * Decodes the bytes once, then picks a reader: the tag-dropping scan for input that is too large
 * or too deeply nested, Qt's document for the rest.
 */
#include "text/HTMLPlainText.h"

#include "text/HTMLText.h"
#include "text/OfflineTextDocument.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace ostrel {

std::string plainTextFromHTML(const Bytes& html) {
    const QByteArrayView bytes(html.data(), static_cast<qsizetype>(html.size()));
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString source = decoder.decode(bytes);

    // Size is tested first, so the depth check never sees more than 512 KiB of input; exactly
    // 524288 bytes still passes.
    if (html.size() > htmlReaderMaxBytes) return plainTextOfHTMLTags(source.toStdString());
    const std::string utf8 = source.toStdString();
    if (htmlNestingDepth(utf8, htmlReaderMaxDepth) > htmlReaderMaxDepth) return plainTextOfHTMLTags(utf8);

    OfflineTextDocument document;
    document.setHtml(source);
    QString text = document.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    return text.toStdString();
}

} // namespace ostrel

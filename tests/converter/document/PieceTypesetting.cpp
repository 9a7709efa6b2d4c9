/*
 * Feeds pieces one at a time from their source to a typesetter that writes into memory, then hands
 * back the PDF with the count.
 */
#include "PieceTypesetting.h"

#include "document/PDFTypesetter.h"

#include <QBuffer>

namespace ostrel::test {

TypesetPieces typesetPieces(TextPieces& source, const PageLayout& layout, const std::function<void()>& afterEach) {
    TypesetPieces result;
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the typesetter before the bytes are copied out, so nothing can
        // still write to the buffer.
        PDFTypesetter typesetter(buffer, layout, "pieces");
        while (const auto piece = source.next()) {
            ++result.pieces;
            typesetter.add(*piece);
            if (afterEach) afterEach();
        }
        typesetter.finish();
    }
    result.pdf.assign(pdf.begin(), pdf.end());
    return result;
}

} // namespace ostrel::test

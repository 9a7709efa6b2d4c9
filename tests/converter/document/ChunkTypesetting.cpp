/*
 * Feeds a document's chunks one at a time to a PDF writer over a buffer in memory, counts them,
 * and copies the bytes out once the writer is finished and destroyed.
 */
#include "ChunkTypesetting.h"

#include "document/PDFTypesetter.h"

#include <QBuffer>

namespace ostrel::test {

TypesetChunks typesetChunks(TextChunks& source, const PageLayout& layout, const std::function<void()>& afterEach) {
    TypesetChunks result;
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        PDFTypesetter typesetter(buffer, layout, "chunks");
        while (const auto chunk = source.next()) {
            ++result.chunks;
            typesetter.add(*chunk);
            if (afterEach) afterEach();
        }
        typesetter.finish();
    }
    result.pdf.assign(pdf.begin(), pdf.end());
    return result;
}

} // namespace ostrel::test

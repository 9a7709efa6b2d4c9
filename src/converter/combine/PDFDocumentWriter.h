#pragma once

#include "base/Bytes.h"
#include "combine/PDFPageImage.h"
#include "combine/PageSize.h"

#include <memory>
#include <string>

namespace ostrel {

// Builds a PDF in memory, one picture per page filling the page: a JPEG as a DCT stream carrying the
// file's own bytes, pixels as a compressed stream with a soft mask for their alpha. A picture's
// colour profile becomes its ICC-based colour space when it fits the picture's samples. The document
// information holds a title and the creator. Failures throw encodingFailed("PDF").
class PDFDocumentWriter {
public:
    PDFDocumentWriter(const std::string& title, const std::string& creator);
    ~PDFDocumentWriter();
    PDFDocumentWriter(const PDFDocumentWriter&) = delete;
    PDFDocumentWriter& operator=(const PDFDocumentWriter&) = delete;

    // Appends a page of `size` showing `image` over the whole page. A picture whose sizes or data do
    // not agree is refused and adds no page.
    void addPage(PDFPageImage image, PageSize size);

    int pageCount() const;

    // The document's bytes. The writer is spent afterwards.
    Bytes finish();

private:
    struct Document;
    std::unique_ptr<Document> document_;
};

} // namespace ostrel

#pragma once

#include "base/Bytes.h"
#include "document/PageLayout.h"
#include "document/PictureInsertingDevice.h"

#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <stop_token>

class QIODevice;
class QTextDocument;

namespace ostrel {

// Typesets a text document page by page into a PDF, written to a device as it is made. The document
// may come in chunks: each chunk goes on where the one before ended, on the same page, as if the
// chunks were one document, and can be let go of once it is added. Pictures a document passes on as
// their own JPEG data (DocumentPictures::passOn) go into the PDF as they are; Qt's PDF writer would
// decode and encode them again.
class PDFTypesetter {
public:
    // The most pages one document is typeset on.
    static constexpr int pageCap = 10'001;

    // A PDF on pages of `layout`, with the title `title` and the creator "Ostrel". Throws
    // ConversionError::encodingFailed("PDF") when the pages cannot be set up.
    PDFTypesetter(QIODevice& output, const PageLayout& layout, const QString& title, int maxPages = pageCap,
                  std::stop_token stop = {});
    ~PDFTypesetter();
    PDFTypesetter(const PDFTypesetter&) = delete;
    PDFTypesetter& operator=(const PDFTypesetter&) = delete;

    // Lays `chunk` out after the chunks before it and draws its pages. The text flows through the
    // text area of each page; a page break in the document starts a new page; a line taller than the
    // text area goes on over as many pages as it needs; a picture larger than the text area is
    // shrunk to fit it. Nothing of the document is left out: a document that needs more than
    // `maxPages` pages fails instead, as soon as its page breaks or its layout show it, before the
    // rest is laid out. The layout goes on page by page, and `stop` is looked at between its steps
    // and between the pages drawn. Throws ConversionError::documentTooLong when the document needs
    // too many pages, encodingFailed("PDF") when the PDF cannot be made, unreadableDocument when it
    // holds more pictures than a document may, and CancellationError once `stop` is requested. The
    // chunk keeps no reference to anything of the typesetting afterwards.
    void add(QTextDocument& chunk);

    // Ends the PDF. Throws ConversionError::encodingFailed("PDF") when it cannot be ended.
    void finish();

    // The PDF of `document` in one chunk, as add describes.
    static Bytes typeset(QTextDocument& document, const PageLayout& layout, const QString& title,
                         int maxPages = pageCap, std::stop_token stop = {});

private:
    void continueAfterPreviousChunk(QTextDocument& chunk) const;
    void draw(QTextDocument& chunk, int pages, double pageHeight);

    PageLayout layout_;
    int maxPages_;
    std::stop_token stop_;
    PictureInsertingDevice output_;
    QPdfWriter writer_;
    QPainter painter_;
    bool started_ = false;  // a chunk was added
    int page_ = 0;          // the page the last chunk ended on
    // Where the last chunk ended on its last page, in points from the top of the text area, and the
    // margin below its last paragraph in format units.
    double end_ = 0;
    double endMargin_ = 0;
};

} // namespace ostrel

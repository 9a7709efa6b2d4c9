#pragma once

#include "base/Bytes.h"
#include "document/PageLayout.h"

#include <QString>

#include <stop_token>

class QTextDocument;

namespace ostrel {

// Typesets a text document page by page into a PDF.
namespace PDFTypesetter {

// The most pages one document is typeset on.
inline constexpr int pageCap = 10'001;

// The PDF of `document` on pages of `layout`, with the title `title` and the creator "Ostrel". The
// text flows through the text area of each page; a page break in the document starts a new page;
// a line taller than the text area goes on over as many pages as it needs; a picture larger than
// the text area is shrunk to fit it. Nothing of the document is left out: a document that needs
// more than `maxPages` pages fails instead, as soon as its page breaks or its layout show it, before
// the rest is laid out. The layout goes on page by page, and `stop` is looked at between its steps
// and between the pages drawn. Throws ConversionError::documentTooLong when the document needs too
// many pages, encodingFailed("PDF") when the PDF cannot be made, unreadableDocument when it holds
// more pictures than a document may, and CancellationError once `stop` is requested. The document
// keeps no reference to anything of the typesetting afterwards.
Bytes typeset(QTextDocument& document, const PageLayout& layout, const QString& title, int maxPages = pageCap,
              std::stop_token stop = {});

} // namespace PDFTypesetter

} // namespace ostrel

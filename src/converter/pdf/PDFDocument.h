#pragma once

#include <filesystem>
#include <memory>

// poppler's objects; their headers stay out of ours.
struct _PopplerDocument;
struct _PopplerPage;

namespace ostrel {

// One page of an open PDF, holding its document alive.
using PDFPage = std::shared_ptr<_PopplerPage>;

// A PDF opened with poppler and unlocked with the empty password when it is encrypted. One
// instance must not be used by two threads at once; open the file once per thread instead.
class PDFDocument {
public:
    // Opens the regular file at `file`. Throws ConversionError::lockedPDF when it needs a password
    // other than the empty one, and unreadablePDF when it is not a PDF poppler can read (or not a
    // regular file). A document without pages opens; its `pageCount` is 0.
    static PDFDocument open(const std::filesystem::path& file);

    int pageCount() const;

    // Page `index`, counted from 0; null when the document has no such page.
    PDFPage page(int index) const;

    // poppler's document, still owned by this object.
    _PopplerDocument* poppler() const { return document_.get(); }

private:
    explicit PDFDocument(std::shared_ptr<_PopplerDocument> document) : document_(std::move(document)) {}

    std::shared_ptr<_PopplerDocument> document_;
};

} // namespace ostrel

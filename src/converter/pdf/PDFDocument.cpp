#include "pdf/PDFDocument.h"

#include "vocabulary/ConversionError.h"

#include <poppler.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

PDFDocument PDFDocument::open(const std::filesystem::path& file) {
    // Non-blocking, so a pipe or device named like a PDF cannot hold the run; only regular files go on.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw ConversionError::unreadablePDF();
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        throw ConversionError::unreadablePDF();
    }
    // poppler takes the descriptor over, also when it fails. Without a password it tries the empty
    // one, which unlocks documents that are encrypted only to restrict what may be done with them.
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_fd(fd, nullptr, &error);
    if (!document) {
        const bool locked = error && error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_ENCRYPTED;
        if (error) g_error_free(error);
        if (locked) throw ConversionError::lockedPDF();
        throw ConversionError::unreadablePDF();
    }
    if (error) g_error_free(error);
    return PDFDocument(std::shared_ptr<PopplerDocument>(document, [](PopplerDocument* d) { g_object_unref(d); }));
}

int PDFDocument::pageCount() const { return poppler_document_get_n_pages(document_.get()); }

PDFPage PDFDocument::page(int index) const {
    if (index < 0 || index >= pageCount()) return nullptr;
    PopplerPage* page = poppler_document_get_page(document_.get(), index);
    if (!page) return nullptr;
    // The page refers to its document; holding the document too keeps the pair valid together.
    auto document = document_;
    return PDFPage(page, [document](PopplerPage* p) { g_object_unref(p); });
}

} // namespace ostrel

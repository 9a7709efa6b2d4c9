/*
 * Opens a regular file as a read-only archive and looks up its entries by name. Whole reads go
 * through the same stream as piecewise ones, so both meet the same limits. Streams share the
 * archive handle and the budget with the package, and what one read spends is not given back.
 */
#include "document/ZipPackage.h"

#include "vocabulary/ConversionError.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace ostrel {

ZipPackage ZipPackage::open(const std::filesystem::path& file, Limits limits) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before the file type could be
    // checked below.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw ConversionError::unreadableDocument();
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw ConversionError::unreadableDocument();
    }
    int error = 0;
    // libzip takes the descriptor over when it opens the archive.
    zip_t* archive = zip_fdopen(fd, ZIP_RDONLY, &error);
    if (!archive) {
        ::close(fd);
        throw ConversionError::unreadableDocument();
    }
    return ZipPackage(std::shared_ptr<zip_t>(archive, [](zip_t* a) { zip_discard(a); }), limits);
}

std::optional<ZipEntryStream> ZipPackage::stream(std::string_view name, std::size_t maxBytes) const {
    // Copied because libzip needs a terminated string, which a view does not promise.
    const std::string key(name);
    const zip_int64_t index = zip_name_locate(archive_.get(), key.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    zip_file_t* entry = zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0);
    if (!entry) throw ConversionError::unreadableDocument();
    // Sharing the archive lets the stream outlive this package.
    return ZipEntryStream(archive_, entry, maxBytes, budget_);
}

std::optional<std::string> ZipPackage::read(std::string_view name, std::size_t maxBytes) const {
    std::optional<ZipEntryStream> entry = stream(name, maxBytes);
    if (!entry) return std::nullopt;
    std::string content;
    for (std::string_view piece = entry->next(); !piece.empty(); piece = entry->next()) content.append(piece);
    return content;
}

} // namespace ostrel

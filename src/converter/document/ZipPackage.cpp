#include "document/ZipPackage.h"

#include "vocabulary/ConversionError.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace ostrel {

ZipPackage ZipPackage::open(const std::filesystem::path& file, Limits limits) {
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

std::optional<std::string> ZipPackage::read(std::string_view name, std::size_t maxBytes) const {
    const std::string key(name);
    const zip_int64_t index = zip_name_locate(archive_.get(), key.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    zip_file_t* entry = zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0);
    if (!entry) throw ConversionError::unreadableDocument();
    const std::size_t limit = std::min(maxBytes, *budget_);
    std::string content;
    char chunk[1 << 16];
    for (;;) {
        const zip_int64_t count = zip_fread(entry, chunk, sizeof chunk);
        if (count < 0 || content.size() + static_cast<std::size_t>(count) > limit) {
            zip_fclose(entry);
            throw ConversionError::unreadableDocument();
        }
        if (count == 0) break;
        content.append(chunk, static_cast<std::size_t>(count));
    }
    // A damaged entry shows here, in its checksum.
    if (zip_fclose(entry) != 0) throw ConversionError::unreadableDocument();
    *budget_ -= content.size();
    return content;
}

} // namespace ostrel

/*
 * Answers two questions about an input file: its name without the last extension, and its size,
 * where a failed lookup gives 0 instead of an exception.
 */
#include "vocabulary/InputFile.h"

#include "vocabulary/FileNames.h"

#include <system_error>

namespace ostrel {

std::string InputFile::baseName() const { return deletingPathExtension(lastPathComponent(url)); }

std::int64_t InputFile::byteCount() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(url, error);
    // An empty file gives 0 too, so a caller cannot tell the two cases apart.
    if (error) return 0;
    return static_cast<std::int64_t>(size);
}

} // namespace ostrel

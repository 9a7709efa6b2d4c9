#pragma once

#include "base/Bytes.h"

#include <cstddef>
#include <filesystem>
#include <limits>

namespace ostrel {

// The whole content of a file, or a std::system_error with the reason it could not be read. A file
// holding more than maxBytes bytes fails with EFBIG, and no more than that is ever held in memory.
Bytes readFileBytes(const std::filesystem::path& file,
                    std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

} // namespace ostrel

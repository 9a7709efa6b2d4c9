#pragma once

#include "base/Bytes.h"

#include <cstddef>
#include <filesystem>
#include <limits>

namespace ostrel {

// The whole content of the regular file at `file`, or a std::system_error with the reason it could
// not be read: the system's own, EINVAL for a pipe, device or folder (which are never waited on), and
// EFBIG for a file holding more than maxBytes bytes, of which no more than that is ever held in memory.
Bytes readFileBytes(const std::filesystem::path& file,
                    std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

} // namespace ostrel

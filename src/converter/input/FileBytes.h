#pragma once

#include "base/Bytes.h"

#include <filesystem>

namespace ostrel {

// The whole content of a file, or a std::system_error with the reason it could not be read.
Bytes readFileBytes(const std::filesystem::path& file);

// The whole content of the regular file at `file` when it holds at most `maxBytes` bytes. Throws a
// std::system_error: the reason it could not be read, EINVAL for a pipe, device or
// folder (which are never waited on), EFBIG when it is larger.
Bytes readRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

} // namespace ostrel

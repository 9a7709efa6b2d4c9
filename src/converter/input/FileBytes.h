#pragma once

#include "base/Bytes.h"

#include <filesystem>

namespace ostrel {

// The whole content of a file, or a std::system_error with the reason it could not be read.
Bytes readFileBytes(const std::filesystem::path& file);

} // namespace ostrel

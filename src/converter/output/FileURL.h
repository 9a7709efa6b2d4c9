#pragma once

#include <filesystem>
#include <string>

namespace ostrel {

// The file URL of `path` in its percent-escaped text form, "file:///home/ann/My%20Photo.png": the
// path made absolute, every byte outside the characters a URL path allows written as %XX.
std::string fileURLString(const std::filesystem::path& path);

} // namespace ostrel

#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace ostrel {

// The folders of `searchPath` ($PATH: folders separated by colons), in order. Relative ones, which
// would depend on the working folder, are left out.
std::vector<std::string_view> searchPathFolders(std::string_view searchPath);

// Whether `file` is a regular file (after symbolic links) that this process may run.
bool isExecutableFile(const std::filesystem::path& file);

} // namespace ostrel

/*
 * Splits a search path into folders and tests whether a file can be run.
 */
#include "process/SearchPath.h"

#include <unistd.h>

namespace ostrel {

// The views point into the caller's text, which must outlive them. Empty parts are dropped too:
// "/usr/bin::bin" gives only "/usr/bin".
std::vector<std::string_view> searchPathFolders(std::string_view searchPath) {
    std::vector<std::string_view> folders;
    while (!searchPath.empty()) {
        const auto colon = searchPath.find(':');
        const auto folder = searchPath.substr(0, colon);
        if (folder.starts_with('/')) folders.push_back(folder);
        searchPath = colon == std::string_view::npos ? std::string_view{} : searchPath.substr(colon + 1);
    }
    return folders;
}

bool isExecutableFile(const std::filesystem::path& file) {
    // With an error code, a missing file gives false instead of an exception.
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

} // namespace ostrel

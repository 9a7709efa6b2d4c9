#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace ostrel::test {

// The names in `folder`, hidden ones included.
inline std::set<std::string> listFolder(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

} // namespace ostrel::test

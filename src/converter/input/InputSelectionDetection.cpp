// Making a selection: each file's kind detected, duplicates dropped.
#include "input/InputSelection.h"

#include <set>

namespace ostrel {

InputSelection::InputSelection(const std::vector<std::filesystem::path>& urls) {
    std::set<std::filesystem::path> seen;
    for (const auto& url : urls) {
        if (!seen.insert(standardizedFilePath(url)).second) continue;
        if (auto file = InputFile::detect(url)) {
            files.push_back(std::move(*file));
        } else {
            unsupported.push_back(url);
        }
    }
}

} // namespace ostrel

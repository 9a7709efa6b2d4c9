#pragma once

#include "vocabulary/InputFile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel {

// The files of one drop or pick: the detected ones and the ones left unplaced.
struct InputSelection {
    std::vector<InputFile> files;                    // in the order given, each file at most once
    std::vector<std::filesystem::path> unsupported;  // in the order given, unchanged

    InputSelection() = default;

    // Detects each URL in order. A URL whose normalised path ("." and ".." resolved) was seen before
    // is skipped silently; the first occurrence keeps its place and its spelling.
    explicit InputSelection(const std::vector<std::filesystem::path>& urls);

    // The panel's header: the file name for one file (as isolatedName shows it), "3 images" when all
    // files are of one kind, otherwise "<n> files".
    std::string title() const;

    // Both lists element by element, the URLs as spelled.
    bool operator==(const InputSelection& other) const;
};

// The standardised form by which a selection recognises a file given twice: absolute, with "." and
// ".." resolved lexically (symbolic links are not followed).
std::filesystem::path standardizedFilePath(const std::filesystem::path& url);

} // namespace ostrel

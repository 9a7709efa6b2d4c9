#pragma once

#include <filesystem>
#include <optional>

namespace ostrel {

// Where results go: into one chosen folder, or into the folder that holds each input file.
class OutputDestination {
public:
    static OutputDestination folder(std::filesystem::path folder) { return OutputDestination(std::move(folder), false); }
    // The folder results go into when the user has chosen none (the Downloads folder): it is made
    // when it is missing, as a fresh home does not have it.
    static OutputDestination defaultFolder(std::filesystem::path folder) {
        return OutputDestination(std::move(folder), true);
    }
    static OutputDestination nextToOriginal() { return OutputDestination(std::nullopt, false); }

    bool isNextToOriginal() const { return !folder_.has_value(); }

    // The chosen folder; absent for `nextToOriginal`.
    const std::optional<std::filesystem::path>& folderURL() const { return folder_; }

    // The folder is made when it is missing.
    bool makesFolder() const { return makesFolder_; }

    bool operator==(const OutputDestination&) const = default;

private:
    OutputDestination(std::optional<std::filesystem::path> folder, bool makesFolder)
        : folder_(std::move(folder)), makesFolder_(makesFolder) {}

    std::optional<std::filesystem::path> folder_;
    bool makesFolder_;
};

} // namespace ostrel

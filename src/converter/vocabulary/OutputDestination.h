#pragma once

#include <filesystem>
#include <optional>

namespace ostrel {

// Where results go: into one chosen folder, or into the folder that holds each input file.
class OutputDestination {
public:
    static OutputDestination folder(std::filesystem::path folder) { return OutputDestination(std::move(folder)); }
    static OutputDestination nextToOriginal() { return OutputDestination(std::nullopt); }

    bool isNextToOriginal() const { return !folder_.has_value(); }

    // The chosen folder; absent for `nextToOriginal`.
    const std::optional<std::filesystem::path>& folderURL() const { return folder_; }

    bool operator==(const OutputDestination&) const = default;

private:
    explicit OutputDestination(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

    std::optional<std::filesystem::path> folder_;
};

} // namespace ostrel

#pragma once

#include "output/FileSystemCalls.h"
#include "vocabulary/ConversionError.h"
#include "vocabulary/OutputDestination.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ostrel {

// Decides where converted files go and puts them there without ever replacing anything: each
// output takes the first free name among "base.ext", "base (1).ext" … "base (9999).ext". Failures
// are thrown as ConversionError with the texts the user sees.
class OutputWriter {
public:
    // The highest collision number tried.
    static constexpr int maxIndex = 9999;

    explicit OutputWriter(const FileSystemCalls& calls = FileSystemCalls::system()) : calls_(&calls) {}

    // The output folder for `input`: the folder that holds it, or the chosen folder, which must
    // exist and be a folder (folderMissing otherwise). Writability is not tested.
    static std::filesystem::path directory(const std::filesystem::path& input, const OutputDestination& destination);

    // Throws cannotWrite with "permission denied" when `folder` is not writable.
    void checkWritable(const std::filesystem::path& folder) const;

    // A new path in the user's temporary folder, "ostrel-<UUID>.<ext>", for an exporter that writes
    // its own file. Nothing is created.
    static std::filesystem::path temporaryURL(std::string_view ext);

    // "base", then " (index)" unless index is 0, then ".ext" when `ext` is present and not empty.
    static std::string name(std::string_view base, std::optional<std::string_view> ext, int index);

    // Writes `bytes` to a new file under the first free name (an empty `ext` means none). The file
    // appears under its name only once it is complete; a failing write leaves nothing behind.
    std::filesystem::path write(std::span<const std::uint8_t> bytes, std::string_view base, std::string_view ext,
                                const std::filesystem::path& folder) const;

    // Takes a new file's content piece by piece, in order; throws cannotWrite when it cannot.
    using Sink = std::function<void(std::span<const std::uint8_t>)>;
    // Makes a new file's content by handing each piece to the sink it is given.
    using Producer = std::function<void(const Sink&)>;

    // Writes the content `produce` makes to a new file under the first free name, as the write above
    // does, without holding it all in memory. When `produce` throws, nothing is left behind and its
    // error is thrown on.
    std::filesystem::path write(const Producer& produce, std::string_view base, std::string_view ext,
                                const std::filesystem::path& folder) const;

    // Moves the finished file at `temporary` into `folder` under the first free name, copying it when
    // it lies on another file system. `temporary` is gone afterwards, whatever happened.
    std::filesystem::path move(const std::filesystem::path& temporary, std::string_view base, std::string_view ext,
                               const std::filesystem::path& folder) const;

    // Creates a new empty folder in `parent` under the first free name (missing parents are not
    // created).
    std::filesystem::path makeFolder(std::string_view base, const std::filesystem::path& parent) const;

    // The error for a failed write, move or folder creation in `folder`, from its errno.
    static ConversionError writeError(int error, const std::filesystem::path& folder);

private:
    class StagedFile;

    std::filesystem::path publish(StagedFile& staged, std::string_view base, std::string_view ext,
                                  const std::filesystem::path& folder) const;
    std::filesystem::path copyInto(const std::filesystem::path& source, std::string_view base, std::string_view ext,
                                   const std::filesystem::path& folder) const;

    const FileSystemCalls* calls_;
};

} // namespace ostrel

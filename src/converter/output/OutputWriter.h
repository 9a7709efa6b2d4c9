#pragma once

#include "output/FileSystemCalls.h"
#include "output/OutputName.h"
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
// output takes the first free name among "base.ext", "base (1).ext" … "base (9999).ext", its stem
// shortened where the folder's file system allows no name that long (see OutputName). Failures are
// thrown as ConversionError with the texts the user sees.
class OutputWriter {
public:
    // The highest collision number tried.
    static constexpr int maxIndex = 9999;

    explicit OutputWriter(const FileSystemCalls& calls = FileSystemCalls::system()) : calls_(&calls) {}

    // The output folder for `input`: the folder that holds it, or the chosen folder, which must
    // exist and be a folder (folderMissing otherwise) unless it is the default one, which is made
    // when missing (cannotWrite when it cannot be). Writability is not tested.
    static std::filesystem::path directory(const std::filesystem::path& input, const OutputDestination& destination);

    // Throws cannotWrite when `folder` is not writable: "the disk is read-only" when it lies on a
    // read-only file system, else "permission denied".
    void checkWritable(const std::filesystem::path& folder) const;

    // "base", then " (index)" unless index is 0, then ".ext" when `ext` is present and not empty.
    static std::string name(const OutputName& base, std::optional<std::string_view> ext, int index);

    // The most bytes a name in `folder` may have: the limit of its file system.
    static std::size_t maxNameBytes(const std::filesystem::path& folder);

    // Writes `bytes` to a new file under the first free name (an empty `ext` means none). The file
    // appears under its name only once it is complete; a failing write leaves nothing behind.
    std::filesystem::path write(std::span<const std::uint8_t> bytes, const OutputName& base, std::string_view ext,
                                const std::filesystem::path& folder) const;

    // Takes a new file's content piece by piece, in order; throws cannotWrite when it cannot.
    using Sink = std::function<void(std::span<const std::uint8_t>)>;
    // Makes a new file's content by handing each piece to the sink it is given.
    using Producer = std::function<void(const Sink&)>;

    // Writes the content `produce` makes to a new file under the first free name, as the write above
    // does, without holding it all in memory. When `produce` throws, nothing is left behind and its
    // error is thrown on.
    std::filesystem::path write(const Producer& produce, const OutputName& base, std::string_view ext,
                                const std::filesystem::path& folder) const;

    // Makes a new file's content by writing the file at the path it is given, for writers that open
    // files by name (the media libraries). The path names a file in `folder` that nobody else can
    // open: unnamed (reached through /proc) where the file system allows it, else hidden and readable
    // by its owner alone. Once `produce` returns the content takes the first free name, as the
    // writes above do; when it throws, nothing is left behind and its error is thrown on.
    using PathProducer = std::function<void(const std::filesystem::path& path)>;
    std::filesystem::path writeByName(const PathProducer& produce, const OutputName& base, std::string_view ext,
                                      const std::filesystem::path& folder) const;

    // Creates a new empty folder in `parent` under the first free name (missing parents are not
    // created).
    std::filesystem::path makeFolder(const OutputName& base, const std::filesystem::path& parent) const;

    // A new name for a file or folder made where nobody sees it under a final name:
    // ".ostrel-<UUID>.part", hidden and random; and whether a name is one of them.
    static std::string hiddenStagingName();
    static bool isHiddenStagingName(std::string_view name);

    // The error for a failed write or folder creation in `folder`, from its errno.
    static ConversionError writeError(int error, const std::filesystem::path& folder);

    // Removes the files "ostrel-<UUID>.<ext>" of this user in the temporary folder: media exports were
    // once made there, and a run that ended early left them behind. Call at start.
    static void removeLeftoverExports();

private:
    class StagedFile;

    std::filesystem::path publish(StagedFile& staged, const OutputName& base, std::string_view ext,
                                  const std::filesystem::path& folder) const;

    const FileSystemCalls* calls_;
};

} // namespace ostrel

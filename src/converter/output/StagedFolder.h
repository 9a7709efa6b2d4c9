#pragma once

#include "output/FileSystemCalls.h"
#include "output/OutputName.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace ostrel {

// A new folder of converted files that is seen under its name only once it is complete, so that a run
// that is cancelled or ends early leaves none of it where the user looks. Its files are written, as
// the output writer writes any file, into a hidden folder in the parent (".ostrel-<UUID>.part"),
// locked while it lives; `publish` gives that folder the first free name without replacing anything.
// Discarded, or destroyed before it is published, it goes with everything in it. One that a process
// which ended early left behind, whose lock nobody holds any more, goes when the next one is made in
// the same parent.
class StagedFolder {
public:
    // Makes the hidden folder in `parent`; throws cannotWrite when it cannot.
    explicit StagedFolder(std::filesystem::path parent, const FileSystemCalls& calls = FileSystemCalls::system());
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Writes a new file into the folder as OutputWriter::write does and returns its name there. Throws
    // CancellationError once the folder is discarded.
    std::string write(std::span<const std::uint8_t> bytes, const OutputName& name, std::string_view ext);

    // Gives the folder the first free name in its parent, as OutputWriter::makeFolder would choose it,
    // and returns its path; the files keep their names in it. Throws CancellationError once the
    // folder is discarded, cannotWrite when it cannot be named.
    std::filesystem::path publish(const OutputName& name);

    // Removes the folder and the files in it unless it is published; writing and publishing throw
    // CancellationError from then on. May be called from any thread, while another writes.
    void discard();

    // The hidden folder, while it is one.
    const std::filesystem::path& hiddenPath() const { return hidden_; }

private:
    std::filesystem::path moveFilesInto(const OutputName& name);

    const FileSystemCalls& calls_;
    std::filesystem::path parent_;
    std::filesystem::path hidden_;
    int lock_ = -1;  // the hidden folder, open and locked while it lives
    std::mutex state_;
    bool published_ = false;
    bool discarded_ = false;
};

} // namespace ostrel

#pragma once

#include "base/Bytes.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The folder of blob files beside the history database: one file per large representation, named
// by a new UUID followed by ".bin".
class BlobFolder {
public:
    // Writes the bytes to the target path so that the target appears only when complete; throws
    // std::system_error on failure. The store's tests pass a writer that fails on purpose.
    using Writer = std::function<void(const std::filesystem::path& target, const Bytes& bytes)>;

    // Creates the folder (and missing parents) when needed, readable by its owner only; an existing
    // folder is fine.
    explicit BlobFolder(std::filesystem::path directory, Writer writer = writeAtomically);

    const std::filesystem::path& directory() const { return directory_; }

    // Writes the bytes under a new name and returns the name; nothing is left behind on failure. A
    // folder that has gone missing is made again first.
    std::string write(const Bytes& bytes) const;

    // The file's bytes; absent when it cannot be read (for example when it is missing).
    std::optional<Bytes> read(const std::string& name) const;

    // Removes the file; a failure is ignored (the orphan sweep tries again later).
    void remove(const std::string& name) const noexcept;

    // Removes every named file, ignoring failures.
    void remove(const std::vector<std::string>& names) const noexcept;

    // The names of the entries directly in the folder; empty when it cannot be listed.
    std::vector<std::string> names() const;

    // Writes to "<target>.tmp", flushes it to disk and renames it over the target.
    static void writeAtomically(const std::filesystem::path& target, const Bytes& bytes);

private:
    void createFolder() const;

    // Names are only ever plain file names; anything else is never read or removed.
    static bool isPlainName(const std::string& name);

    std::filesystem::path directory_;
    Writer writer_;
};

} // namespace ostrel

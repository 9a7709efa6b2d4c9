#pragma once

#include "document/ZipEntryStream.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace ostrel {

// A ZIP archive read with bounds: every entry is decompressed through a counter, so an entry that
// claims to be small but inflates without end is caught at the limit, and all entries read from one
// package together stay within a budget. Names are compared without regard to letter case, as
// package part names are.
class ZipPackage {
public:
    struct Limits {
        std::size_t entryBytes = 64u << 20;  // the most one entry may inflate to
        std::size_t totalBytes = 256u << 20; // the most all entries read may inflate to together
    };

    // Opens the regular file at `file`. Throws ConversionError::unreadableDocument when it is not a
    // ZIP archive libzip can read.
    static ZipPackage open(const std::filesystem::path& file, Limits limits);

    // The entry's content; absent when the archive has no such entry. Throws
    // ConversionError::unreadableDocument when it cannot be read (damaged, encrypted) or passes
    // `maxBytes` or the package's budget.
    std::optional<std::string> read(std::string_view name, std::size_t maxBytes) const;

    // The entry's content a piece at a time, within the same limits; absent when the archive has no
    // such entry. Throws ConversionError::unreadableDocument when it cannot be opened.
    std::optional<ZipEntryStream> stream(std::string_view name, std::size_t maxBytes) const;

    // As above with the limit for one entry.
    std::optional<std::string> read(std::string_view name) const { return read(name, limits_.entryBytes); }

private:
    ZipPackage(std::shared_ptr<struct zip> archive, Limits limits)
        : archive_(std::move(archive)), limits_(limits), budget_(std::make_shared<std::size_t>(limits.totalBytes)) {}

    std::shared_ptr<struct zip> archive_;
    Limits limits_;
    std::shared_ptr<std::size_t> budget_;  // bytes the package may still inflate
};

} // namespace ostrel

#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

struct zip;
struct zip_file;

namespace ostrel {

// One entry of a ZIP archive, inflated a piece at a time through a counter: the entry may inflate to
// `maxBytes` at most, and every byte is taken from the budget of the package it belongs to, which the
// archive's other entries share.
class ZipEntryStream {
public:
    ZipEntryStream(std::shared_ptr<struct zip> archive, struct zip_file* entry, std::size_t maxBytes,
                   std::shared_ptr<std::size_t> budget);

    // The next inflated bytes, valid until the next call; empty at the entry's end, once its checksum
    // is checked. Throws ConversionError::unreadableDocument when the entry cannot be read (damaged,
    // encrypted) or passes its limit or the package's budget.
    std::string_view next();

private:
    static constexpr std::size_t pieceBytes = 1 << 16;

    std::shared_ptr<struct zip> archive_;  // outlives the entry
    std::unique_ptr<struct zip_file, int (*)(struct zip_file*)> entry_;
    std::size_t left_;  // the bytes the entry may still inflate to
    std::shared_ptr<std::size_t> budget_;
    std::unique_ptr<char[]> piece_;
};

} // namespace ostrel

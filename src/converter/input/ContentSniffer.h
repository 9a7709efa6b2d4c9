#pragma once

#include "base/Bytes.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace ostrel::ContentSniffer {

// How many leading bytes `identify` looks at.
inline constexpr std::size_t headLength = 4096;

// The type identifier that the leading bytes of a file announce (magic numbers, container brands,
// markup roots), or absent when they announce nothing we know. ZIP and OLE containers come back as
// "public.zip-archive" and "com.microsoft.word.doc" only when `head` shows what they hold; `sniff`
// looks further into them.
std::optional<std::string> identify(std::span<const std::uint8_t> head);

// `identify` on the first bytes of the regular file at `path`, with a look into ZIP containers for a
// Word document. Absent for anything that is not a regular file or cannot be read; never blocks on
// pipes or devices.
std::optional<std::string> sniff(const std::filesystem::path& path);

} // namespace ostrel::ContentSniffer

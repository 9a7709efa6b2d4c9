#pragma once

#include "clip/ClipSnapshot.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::ConversionClipboard {

// The largest image whose bytes go to the pasteboard with its file (50 MiB).
inline constexpr std::int64_t maxImageBytes = 52'428'800;

// The converted files as a pasteboard snapshot: one item per file holding its file URL and, when
// there is exactly one file and it is a PNG, TIFF, JPEG or HEIC image of at most 50 MiB, also its
// bytes under its image type. Never fails: a file that cannot be read just goes without its bytes.
ClipSnapshot snapshot(const std::vector<std::filesystem::path>& urls);

// "public.png", "public.tiff", "public.jpeg" or "public.heic" as the file name's extension says,
// otherwise absent. The contents are not read.
std::optional<std::string> imageType(const std::filesystem::path& url);

} // namespace ostrel::ConversionClipboard

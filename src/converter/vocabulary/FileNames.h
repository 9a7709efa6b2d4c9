#pragma once

#include <filesystem>
#include <string>

namespace ostrel {

// The last component of a path as a file URL names it: trailing slashes are ignored, so
// "/a/photos/" gives "photos"; the root gives "/".
std::string lastPathComponent(const std::filesystem::path& path);

// The extension of a file name without its dot: the text after the last dot. A name whose only dot
// comes first (".profile") or last ("notes.") has none.
std::string pathExtension(const std::string& fileName);

// The file name without its last extension and that extension's dot: "holiday.large.png" gives
// "holiday.large"; a name without extension is unchanged.
std::string deletingPathExtension(const std::string& fileName);

} // namespace ostrel

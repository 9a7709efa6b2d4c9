#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

// A desktop's shortcut settings file as text, or absent when it is missing, is not a regular file or
// holds more than a settings file ever does (1 MiB).
std::optional<std::string> readShortcutFile(const std::filesystem::path& file);

} // namespace ostrel

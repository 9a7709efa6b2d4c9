#pragma once

#include <filesystem>

namespace ostrel {

// Where the history lives: $XDG_DATA_HOME/Ostrel, or ~/.local/share/Ostrel when the variable is unset
// or not an absolute path. The store creates it, readable by its owner only.
std::filesystem::path dataFolder();

// Makes an existing data folder that others may read or enter (wider than 0700) private to its
// owner again. True when it changed the folder's mode; a missing folder is left to the store.
bool makeDataFolderPrivate(const std::filesystem::path& folder);

} // namespace ostrel

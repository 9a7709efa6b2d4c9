#pragma once

#include <filesystem>

namespace ostrel {

// Where the history lives: $XDG_DATA_HOME/Ostrel, or ~/.local/share/Ostrel when the variable is unset
// or not an absolute path. The store creates it, readable by its owner only.
std::filesystem::path dataFolder();

} // namespace ostrel

#pragma once

#include <filesystem>

namespace ostrel::InstallLayout {

// Where the files installed with the program lie, found from the folder of the program itself (the
// prefix's bin/), so that they are found under whatever prefix it was installed into (~/.local, /usr).

// The README, which says what the program needs of the desktop and how to get it.
std::filesystem::path readme(const std::filesystem::path& programFolder);

// The helper that frees cached memory, which pkexec runs as root.
std::filesystem::path dropCachesHelper(const std::filesystem::path& programFolder);

// The folder of the running program.
std::filesystem::path programFolder();

} // namespace ostrel::InstallLayout

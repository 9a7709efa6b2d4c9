#pragma once

#include "process/ProcessLauncher.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Freeing cached memory: the kernel's page cache is written back and dropped by a fixed helper that
// takes no arguments, installed with the program (ostrel-drop-caches). Dropping it takes an
// administrator, so the helper runs through pkexec, under the polkit action
// org.ostrel.Ostrel.drop-caches, whose password prompt says what will happen.
namespace CachePurge {

inline constexpr const char* pkexec = "/usr/bin/pkexec";

// The command for the helper at `helper`: pkexec and the helper, nothing else.
std::vector<std::string> command(const std::filesystem::path& helper);
// The command for the helper installed beside the running program.
const std::vector<std::string>& command();

// What the user is told when the command could not be started at all.
std::string notStarted();

// What went wrong, told in the user's words, or none when the cache was dropped or the user dismissed
// the password prompt (pkexec's status 126). pkexec ends with 127 when it was not authorised, found
// no authentication agent or could not reach the helper; any other status is the helper's own.
std::optional<std::string> problem(const ProcessExit& exit);

} // namespace CachePurge
} // namespace ostrel

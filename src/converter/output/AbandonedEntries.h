#pragma once

#include "output/FileSystemCalls.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string_view>

namespace ostrel {

// Files and folders a conversion makes where it works are locked (flock) while they are in use, so
// that what a process which ended early left behind can be told from what a live one uses.
namespace AbandonedEntries {

// Removes, as `remove` does, each entry of `folder` whose name `ours` accepts, that this user owns
// and that no process holds locked. `remove` gets the entry open (its link, if it is one, not
// followed), its status and its path, and is called while this process holds the lock, so no
// conversion can take the entry meanwhile.
using Remove = std::function<void(int fd, const struct stat& status, const std::filesystem::path& path)>;
void remove(const FileSystemCalls& calls, const std::filesystem::path& folder,
            const std::function<bool(std::string_view name)>& ours, const Remove& remove);

} // namespace AbandonedEntries

} // namespace ostrel

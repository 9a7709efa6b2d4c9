/*
 * Works out the data folder from the environment, with the user database and then the root folder
 * as fallbacks for the home, and narrows the mode of an existing one.
 */
#include "xdg/DataFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace ostrel {

namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
    return "/";
}

} // namespace

std::filesystem::path dataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::filesystem::path base =
        dataHome != nullptr && *dataHome == '/' ? std::filesystem::path(dataHome) : homeFolder() / ".local/share";
    return base / "Ostrel";
}

bool makeDataFolderPrivate(const std::filesystem::path& folder) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in the folder's place is left alone. 0755
    // becomes 0700, while 0700 already passes unchanged.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & 077) == 0) return false;
    return ::chmod(folder.c_str(), info.st_mode & 0700) == 0;
}

} // namespace ostrel

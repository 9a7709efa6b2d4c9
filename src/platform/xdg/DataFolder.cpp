#include "xdg/DataFolder.h"

#include <pwd.h>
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

} // namespace ostrel

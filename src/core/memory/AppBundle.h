#pragma once

#include <string>

namespace ostrel {

// The installed application a process belongs to. On Linux its desktop file plays the part of the
// application bundle: the desktop-file id names it (as in the history's sources and the ignored
// applications), the file's path is the bundle path, and its Name is the application's name.
struct AppBundle {
    std::string id;   // the desktop-file id, "org.mozilla.firefox"
    std::string name; // the desktop file's Name
    std::string path; // the desktop file

    bool operator==(const AppBundle&) const = default;
};

} // namespace ostrel

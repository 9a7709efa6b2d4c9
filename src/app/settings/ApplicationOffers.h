#pragma once

#include "clip/SourceApp.h"
#include "settings/IgnoredApp.h"
#include "xdg/AppIdentity.h"
#include "xdg/DesktopEntry.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class AppWindows;
class DesktopFileIndex;

// An application with a window open now, named as capture names it, with the program its window's
// owner runs (empty when the owner is not known).
struct OpenApplication {
    AppIdentity identity;
    std::string program;

    bool operator==(const OpenApplication&) const = default;
};

// What the chooser of ignored applications offers, and how it names a program the user picks. Every
// application is named as capture names the application a copy came from, so that ignoring it works.
namespace ApplicationOffers {

// The applications of the open windows, in the window manager's order, each once. Reads the X server
// and `procRoot` (for the owners' programs): for a background thread.
std::vector<OpenApplication> openApplications(AppWindows& windows, const DesktopFileIndex& index,
                                              const std::filesystem::path& procRoot = "/proc");

// The list: the applications the running desktop's menus list (`currentDesktops` as in
// DesktopEntry::isListedIn), those the history records copies from and those with a window open now;
// each once, by its id, named by the first of these that has it; never `ownID`, this program.
std::vector<IgnoredApp> offered(const std::vector<DesktopEntry>& installed, std::string_view currentDesktops,
                                const std::vector<SourceApp>& history, const std::vector<OpenApplication>& open,
                                std::string_view ownID);

// A program file as capture would name the application of its windows: the application of an open
// window whose owner runs that file, else the one whose desktop file starts it (through `searchPath`,
// $PATH), else the application of a window carrying the class toolkits give by default (GTK and Qt:
// the file's name with its first letter in upper case). Reads desktop files: for a background thread.
IgnoredApp programApplication(const std::filesystem::path& program, const std::vector<OpenApplication>& open,
                              const DesktopFileIndex& index, std::string_view searchPath);

} // namespace ApplicationOffers

} // namespace ostrel

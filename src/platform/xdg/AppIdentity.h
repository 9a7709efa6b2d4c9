#pragma once

#include "xdg/DesktopEntry.h"
#include "xdg/DesktopFileIndex.h"
#include "x11/WindowAppHints.h"
#include "clip/SourceApp.h"
#include "memory/AppBundle.h"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// An application as the desktop knows it. The desktop-file id plays the part of a bundle identifier
// everywhere: in the history's sources, the ignored applications, icons and memory grouping.
struct AppIdentity {
    std::string id;   // the desktop-file id ("org.keepassxc.KeePassXC"), else the window's WM_CLASS class
    std::string name; // the desktop file's Name, else the WM_CLASS class
    std::optional<DesktopEntry> desktopEntry;

    // The application a window belongs to: its _GTK_APPLICATION_ID, else its _KDE_NET_WM_DESKTOP_FILE,
    // else the desktop file matched by its WM_CLASS, else the WM_CLASS class itself. Absent when the
    // window says nothing about its application.
    static std::optional<AppIdentity> ofWindow(const WindowAppHints& hints, const DesktopFileIndex& index);

    // The application of a desktop-file id, named from its desktop file when there is one.
    static AppIdentity ofID(std::string_view id, const DesktopFileIndex& index);

    SourceApp sourceApp() const { return SourceApp{id, name}; }

    // The application as the memory check groups processes under it: its desktop file is the bundle.
    // Absent without a desktop file.
    std::optional<AppBundle> bundle() const {
        if (!desktopEntry) return std::nullopt;
        return AppBundle{id, name, desktopEntry->path};
    }

    bool operator==(const AppIdentity&) const = default;
};

} // namespace ostrel

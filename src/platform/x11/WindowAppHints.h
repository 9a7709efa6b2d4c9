#pragma once

#include <optional>
#include <string>

namespace ostrel {

// What a top-level window says about the application it belongs to.
struct WindowAppHints {
    std::optional<std::string> gtkApplicationID;  // _GTK_APPLICATION_ID
    std::optional<std::string> kdeDesktopFile;    // _KDE_NET_WM_DESKTOP_FILE: an id or a path, ".desktop" optional
    std::optional<std::string> wmClassInstance;   // WM_CLASS, first part
    std::optional<std::string> wmClassClass;      // WM_CLASS, second part

    bool operator==(const WindowAppHints&) const = default;
};

} // namespace ostrel

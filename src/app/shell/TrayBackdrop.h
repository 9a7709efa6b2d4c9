#pragma once

#include <QColor>

#include <optional>

namespace ostrel {

// What the tray icon is drawn over, as far as the desktop lets it be known.
struct TrayBackdrop {
    // The colour the tray asks its icons to be drawn in.
    std::optional<QColor> foreground{};
    // The tray's background as seen under the icon.
    std::optional<QColor> background{};
    // The desktop's light (false) or dark (true) preference, when it states one.
    std::optional<bool> darkDesktop{};
};

} // namespace ostrel

#pragma once

#include "locale/DateTimeText.h"
#include "panel/preview/IconCache.h"
#include "scheduling/Scheduler.h"
#include "xdg/DesktopServices.h"
#include "xdg/FileThumbnailer.h"

#include <functional>

namespace ostrel {

// What the preview pane needs besides the history model: icons, the desktop's file manager and
// browser, file thumbnails made in the background, and the user's date and number formats (asked
// for at each change of the focused entry, so a changed locale or time zone shows at once).
struct PreviewServices {
    IconCache& icons;
    DesktopServices& desktop;
    FileThumbnailer& thumbnailer;
    Scheduler& scheduler;
    std::function<DateTimeText()> formats = &DateTimeText::current;
};

} // namespace ostrel

#pragma once

#include <string>
#include <unordered_set>

namespace ostrel::DefaultIgnoredApps {

// Password managers whose copies are never recorded, whatever the user's own list says.
const std::unordered_set<std::string>& bundleIDs();

// The same password managers, and the desktop's own keyrings, as a Linux desktop names them: their
// desktop-file ids, and the WM_CLASS classes that name them when no desktop file is installed (an
// AppImage, for example). The capture rules ignore these too.
const std::unordered_set<std::string>& desktopIDs();

} // namespace ostrel::DefaultIgnoredApps

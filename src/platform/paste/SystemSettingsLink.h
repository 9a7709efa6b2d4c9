#pragma once

#include <QUrl>

namespace ostrel::SystemSettingsLink {

// Where the program sends the user about its permissions. Linux desktops have no settings page that
// grants them: what they need is an X11 session with XTEST and XInput 2.2, which the README installed
// with the program explains. Both links open it, found beside the running program's own prefix.
const QUrl& accessibility();
const QUrl& privacy();

} // namespace ostrel::SystemSettingsLink

#pragma once

#include <QUrl>

namespace ostrel::SystemSettingsLink {

// Where the program sends the user about its permissions. Linux desktops have no settings page that
// grants them: what they need is an X11 session, which the installed README explains. Both links open
// it.
const QUrl& accessibility();
const QUrl& privacy();

} // namespace ostrel::SystemSettingsLink

#pragma once

#include <QString>
#include <QUrl>

namespace ostrel {

// What the panels ask of the desktop beyond the clipboard: open a link with the user's default
// application for its scheme, and show a file selected in the file manager.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    virtual void openURL(const QUrl& url) = 0;

    // Shows the folder that holds `path` in the file manager, with the file selected where the file
    // manager can do that.
    virtual void showInFileManager(const QString& path) = 0;
};

} // namespace ostrel

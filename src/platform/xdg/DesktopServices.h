#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace ostrel {

// What the panels ask of the desktop beyond the clipboard: open a link with the user's default
// application for its scheme, and show files selected in the file manager.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    virtual void openURL(const QUrl& url) = 0;

    // Shows the folders that hold `paths` in the file manager, with the files selected where the file
    // manager can do that. Nothing for no paths.
    virtual void showInFileManager(const QStringList& paths) = 0;

    void showInFileManager(const QString& path) { showInFileManager(QStringList{path}); }
};

} // namespace ostrel

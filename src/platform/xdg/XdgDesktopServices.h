#pragma once

#include "xdg/DesktopServices.h"

#include <QDBusConnection>

#include <functional>

namespace ostrel {

// Desktop services of a freedesktop session. Links go to QDesktopServices (xdg-open and the portal
// behind it). Files are shown through the file manager's org.freedesktop.FileManager1 ShowItems call
// on the session bus, which opens their folders with the files selected; when no file manager
// answers that call (none installed, no bus), each folder is opened as a link instead, once. Nothing
// waits: the bus call is asynchronous and the fallback runs when its error comes back.
class XdgDesktopServices final : public DesktopServices {
public:
    using Opener = std::function<void(const QUrl&)>;

    // `open` opens a link; QDesktopServices::openUrl unless a test gives its own.
    explicit XdgDesktopServices(QDBusConnection bus = QDBusConnection::sessionBus(), Opener open = {});

    void openURL(const QUrl& url) override;
    using DesktopServices::showInFileManager;
    void showInFileManager(const QStringList& paths) override;

private:
    QDBusConnection bus_;
    Opener open_;
};

} // namespace ostrel

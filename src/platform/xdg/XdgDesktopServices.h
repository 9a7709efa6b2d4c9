#pragma once

#include "xdg/DesktopServices.h"

#include <QDBusConnection>

#include <functional>

namespace ostrel {

// Desktop services of a freedesktop session. Links go to QDesktopServices (xdg-open and the portal
// behind it). A file is shown through the file manager's org.freedesktop.FileManager1 ShowItems call
// on the session bus, which opens its folder with the file selected; when no file manager answers
// that call (none installed, no bus), the folder itself is opened as a link instead. Nothing waits:
// the bus call is asynchronous and the fallback runs when its error comes back.
class XdgDesktopServices final : public DesktopServices {
public:
    using Opener = std::function<void(const QUrl&)>;

    // `open` opens a link; QDesktopServices::openUrl unless a test gives its own.
    explicit XdgDesktopServices(QDBusConnection bus = QDBusConnection::sessionBus(), Opener open = {});

    void openURL(const QUrl& url) override;
    void showInFileManager(const QString& path) override;

private:
    QDBusConnection bus_;
    Opener open_;
};

} // namespace ostrel

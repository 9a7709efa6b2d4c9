#include "xdg/XdgDesktopServices.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace ostrel {

XdgDesktopServices::XdgDesktopServices(QDBusConnection bus, Opener open) : bus_(std::move(bus)), open_(std::move(open)) {
    if (!open_) open_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void XdgDesktopServices::openURL(const QUrl& url) { open_(url); }

void XdgDesktopServices::showInFileManager(const QString& path) {
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (!bus_.isConnected()) {
        open_(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [open = open_, folder](QDBusPendingCallWatcher* finished) {
                         if (QDBusPendingReply<>(*finished).isError()) open(folder);
                         finished->deleteLater();
                     });
}

} // namespace ostrel

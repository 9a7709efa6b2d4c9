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

void XdgDesktopServices::showInFileManager(const QStringList& paths) {
    if (paths.isEmpty()) return;
    QList<QUrl> folders;
    QStringList items;
    for (const QString& path : paths) {
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
        if (!folders.contains(folder)) folders.push_back(folder);
        items.push_back(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    }
    const auto openFolders = [open = open_, folders] {
        for (const QUrl& folder : folders) open(folder);
    };
    if (!bus_.isConnected()) {
        openFolders();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << items << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openFolders](QDBusPendingCallWatcher* finished) {
                         if (QDBusPendingReply<>(*finished).isError()) openFolders();
                         finished->deleteLater();
                     });
}

} // namespace ostrel

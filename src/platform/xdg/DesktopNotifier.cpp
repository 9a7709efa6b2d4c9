/*
 * Sends each notification as a single Notify call on the bus given at construction, and drops it
 * when that bus is not connected.
 */
#include "xdg/DesktopNotifier.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

DesktopNotifier::DesktopNotifier(QDBusConnection bus) : bus_(std::move(bus)) {}

void DesktopNotifier::notify(const QString& summary, const QString& body) {
    if (!bus_.isConnected()) return;
    // The C++ types of the arguments make up the D-Bus signature, so replaces_id has to be the
    // unsigned 0u (a new notification), while the timeout is a signed -1 (the server decides).
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    call << QStringLiteral("Ostrel") << 0u << QString() << summary << body << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("org.ostrel.Ostrel")}} << -1;
    bus_.send(call);
}

} // namespace ostrel

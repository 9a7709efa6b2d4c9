#pragma once

#include "xdg/Notifier.h"

#include <QDBusConnection>

namespace ostrel {

// Notifications through org.freedesktop.Notifications on the session bus. The call is sent without
// waiting for its answer, so a slow or missing notification daemon never holds up the caller.
class DesktopNotifier final : public Notifier {
public:
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    void notify(const QString& summary, const QString& body) override;

private:
    QDBusConnection bus_;
};

} // namespace ostrel

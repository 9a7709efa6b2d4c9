/*
 * Checks that a notification reaches the desktop's notification service over D-Bus. A fake daemon
 * takes the service's name and object path, keeps the arguments of the Notify calls and answers
 * them. The test sends one notification, waits for it to arrive and reads the kept arguments.
 */
#include "xdg/DesktopNotifier.h"

#include "EnsureQtApplication.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

// A notification daemon on the private session bus of the X11 test harness, recording each call.
class FakeNotificationDaemon final : public QDBusVirtualObject {
public:
    std::vector<QList<QVariant>> calls;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // False tells Qt that the message was not handled here, so other calls to the object are
        // not counted as notifications.
        if (message.interface() != QLatin1String("org.freedesktop.Notifications") ||
            message.member() != QLatin1String("Notify")) {
            return false;
        }
        calls.push_back(message.arguments());
        // The call is stored before the reply is made, so the ids start at 1; a notification id is
        // never zero.
        connection.send(message.createReply(QVariantList{static_cast<uint>(calls.size())}));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

TEST(DesktopNotifierTest, TheDesktopsNotificationServiceShowsTheSummaryAndBody) {
    test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests");
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "the test harness gives a private session bus";
    FakeNotificationDaemon daemon;
    // The object comes before the name, so that whoever finds the service also finds its object.
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &daemon));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    DesktopNotifier notifier(bus);
    notifier.notify(QStringLiteral("Ostrel could not save a copy"), QStringLiteral("The disk is full."));
    // The call may arrive after notify has returned, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return !daemon.calls.empty(); }));
    ASSERT_EQ(daemon.calls.size(), 1u);
    const QList<QVariant>& call = daemon.calls[0];
    // Notify takes eight arguments, with the application's name at 0, the summary at 3 and the
    // body at 4. The size is asserted first because the indices below rely on it.
    ASSERT_EQ(call.size(), 8);
    EXPECT_EQ(call[0].toString(), "Ostrel");
    EXPECT_EQ(call[3].toString(), "Ostrel could not save a copy");
    EXPECT_EQ(call[4].toString(), "The disk is full.");

    // The daemon is a local object, so the bus must let go of it before it is destroyed.
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));

    // Without a bus nothing is shown, and nothing fails.
    DesktopNotifier(QDBusConnection(QStringLiteral("no-such-connection"))).notify(QStringLiteral("a"), QStringLiteral("b"));
}

} // namespace
} // namespace ostrel

// The desktop's light or dark preference, as the desktop portal on the private session bus of the X11
// test harness states it.
#include "xdg/DesktopColorScheme.h"

#include "EnsureQtApplication.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The portal's Settings, answering the colour scheme as Read does: a variant in a variant.
class FakePortal final : public QDBusVirtualObject {
public:
    explicit FakePortal(uint scheme) : scheme_(scheme) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.portal.Settings") ||
            message.member() != QLatin1String("Read")) {
            return false;
        }
        ++reads;
        const QList<QVariant> arguments = message.arguments();
        if (arguments.value(0).toString() != QLatin1String("org.freedesktop.appearance") ||
            arguments.value(1).toString() != QLatin1String("color-scheme")) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), {}));
            return true;
        }
        const QVariant inner = QVariant::fromValue(QDBusVariant(QVariant(scheme_)));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    int reads = 0;

private:
    uint scheme_;
};

class DesktopColorSchemeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_platform_x11_tests"); }

    ~DesktopColorSchemeTest() override {
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    }

    void offer(FakePortal& portal) {
        ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
};

TEST_F(DesktopColorSchemeTest, ThePortalsPreferenceIsReadOnceWithoutWaiting) {
    const struct {
        uint scheme;
        std::optional<bool> dark;
    } cases[] = {{1, true}, {2, false}, {0, std::nullopt}};
    for (const auto& c : cases) {
        FakePortal portal(c.scheme);
        offer(portal);
        int changes = 0;
        DesktopColorScheme scheme(bus);
        scheme.onChanged = [&] { ++changes; };
        EXPECT_FALSE(scheme.prefersDark()) << "not waited for";
        ASSERT_TRUE(test::waitUntil([&] { return portal.reads == 1 && (!c.dark || changes == 1); })) << c.scheme;
        QCoreApplication::processEvents();
        EXPECT_EQ(scheme.prefersDark(), c.dark) << c.scheme;
        EXPECT_EQ(changes, c.dark ? 1 : 0) << c.scheme;
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    }
    // Without a bus nothing is asked, and nothing fails.
    EXPECT_FALSE(DesktopColorScheme(QDBusConnection(QStringLiteral("no-such-connection"))).prefersDark());
}

} // namespace
} // namespace ostrel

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

#include <chrono>
#include <optional>
#include <vector>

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

// The portal tells each change of a setting; the preference follows the colour scheme's, and nothing
// else it tells. Each batch ends with the change waited for: the portal's signals come in order, so
// the others have been seen by then.
TEST_F(DesktopColorSchemeTest, ThePreferenceFollowsThePortalsChanges) {
    // The portal is another client of the bus, as on a desktop.
    QDBusConnection portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
    ASSERT_TRUE(portalBus.isConnected());
    FakePortal portal(2);
    ASSERT_TRUE(portalBus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    int changes = 0;
    DesktopColorScheme scheme(bus);
    scheme.onChanged = [&] { ++changes; };
    ASSERT_TRUE(test::waitUntil([&] { return changes == 1; }));
    ASSERT_EQ(scheme.prefersDark(), false);

    struct Told {
        const char* group;
        const char* key;
        uint value;
    };
    const struct {
        const char* what;
        std::vector<Told> told;
        std::optional<bool> dark;
        int changes;
    } batches[] = {
        {"other settings are not the preference",
         {{"org.freedesktop.appearance", "contrast", 1},
          {"org.gnome.desktop.interface", "color-scheme", 1},
          {"org.freedesktop.appearance", "color-scheme", 0}},
         std::nullopt,
         2},
        {"dark", {{"org.freedesktop.appearance", "color-scheme", 1}}, true, 3},
        {"the same again is no change, then light",
         {{"org.freedesktop.appearance", "color-scheme", 1}, {"org.freedesktop.appearance", "color-scheme", 2}},
         false,
         4},
    };
    const auto send = [&](const std::vector<Told>& told) {
        for (const Told& t : told) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                             QStringLiteral("org.freedesktop.portal.Settings"),
                                                             QStringLiteral("SettingChanged"));
            signal << QString::fromUtf8(t.group) << QString::fromUtf8(t.key)
                   << QVariant::fromValue(QDBusVariant(QVariant(t.value)));
            ASSERT_TRUE(portalBus.send(signal));
        }
    };
    bool first = true;
    for (const auto& batch : batches) {
        const auto seen = [&] { return scheme.prefersDark() == batch.dark; };
        if (first) {
            // The bus tells the scheme of the portal's signals once its match and the portal's name
            // have reached it: the first batch is sent until it has been seen, which changes nothing
            // more when it is seen twice.
            for (int tries = 0; tries < 50 && !seen(); ++tries) {
                send(batch.told);
                test::waitUntil(seen, std::chrono::milliseconds(200));
            }
            first = false;
        } else {
            send(batch.told);
        }
        ASSERT_TRUE(test::waitUntil(seen)) << batch.what;
        EXPECT_EQ(changes, batch.changes) << batch.what;
    }
    EXPECT_EQ(portal.reads, 1) << "asked once";
    portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    portalBus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
}

} // namespace
} // namespace ostrel

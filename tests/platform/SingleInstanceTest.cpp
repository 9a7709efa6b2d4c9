/*
 * Checks that SingleInstance lets one claimant in and turns a second away, first by owning a name
 * on the session bus and then, when the connection is not open, through a lock file in the runtime
 * folder. Both tests end by showing that a later claim succeeds once the holder has let go.
 */
#include "xdg/SingleInstance.h"

#include "EnsureQtApplication.h"
#include "base/ScopedEnv.h"

#include <QApplication>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ostrel {
namespace {

// Runs on the private session bus that the X11 test harness starts.
class SingleInstanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }

    // Qt opens a separate connection for each new name, so "first" and "second" act on the bus
    // like two processes.
    static QDBusConnection connection(const QString& name) {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }
};

TEST_F(SingleInstanceTest, TheFirstHoldsTheNameAndASecondIsTurnedAway) {
    auto firstBus = connection("first");
    auto secondBus = connection("second");
    ASSERT_TRUE(firstBus.isConnected()) << "the harness provides a session bus";
    {
        SingleInstance first(firstBus);
        ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
        SingleInstance second(secondBus);
        EXPECT_EQ(second.claim(), SingleInstance::Claim::alreadyRunning);
        EXPECT_EQ(secondBus.interface()->serviceOwner(SingleInstance::serviceName).value(),
                  firstBus.baseService())
            << "the second leaves the first holding the name";
    }
    // firstBus still refers to the connection, and Qt closes one only when its last reference is
    // gone, so the name has to be released by hand.
    firstBus.interface()->unregisterService(SingleInstance::serviceName);
    QDBusConnection::disconnectFromBus("first");
    SingleInstance later(secondBus);
    EXPECT_EQ(later.claim(), SingleInstance::Claim::first) << "once the first is gone, a new one may run";
    secondBus.interface()->unregisterService(SingleInstance::serviceName);
    QDBusConnection::disconnectFromBus("second");
}

TEST_F(SingleInstanceTest, WithoutABusALockFileStandsIn) {
    const auto runtime = std::filesystem::temp_directory_path() / ("ostrel-runtime-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    // The lock file path is built from this variable, so it must be set before the first claim.
    const ScopedEnv env("XDG_RUNTIME_DIR", runtime.c_str());
    EXPECT_EQ(SingleInstance::lockFilePath().toStdString(), (runtime / "org.ostrel.Ostrel.lock").string());

    auto noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "none");
    ASSERT_FALSE(noBus.isConnected());
    {
        SingleInstance first(noBus);
        EXPECT_EQ(first.claim(), SingleInstance::Claim::first);
        // Both claims come from one process, so the lock has to refuse a second holder there too.
        SingleInstance second(noBus);
        EXPECT_EQ(second.claim(), SingleInstance::Claim::alreadyRunning);
    }
    SingleInstance afterwards(noBus);
    EXPECT_EQ(afterwards.claim(), SingleInstance::Claim::first) << "the lock goes with its holder";

    QDBusConnection::disconnectFromBus("none");
    std::filesystem::remove_all(runtime);
}

} // namespace
} // namespace ostrel

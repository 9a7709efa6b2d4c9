// Files sent to a running Ostrel: a second launch with files, as a file manager's Open With starts it,
// hands them over the session bus and ends.

#include "EnsureQtApplication.h"
#include "OstrelSession.h"
#include "pictures/PictureSpec.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class OstrelOpenWithTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_e2e_x11_tests"); }

    // Starts the first instance and waits until it holds its name on the bus.
    void startFirst() {
        session.start();
        ASSERT_TRUE(eventually([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered("org.ostrel.Ostrel").value();
        })) << session.errors();
    }

    struct Ended {
        int exitCode = -1;
        std::string errors;
    };
    // Runs another ostrel in the same session with these arguments and waits for it to end.
    Ended launchAgain(const QStringList& arguments) {
        QProcess second;
        second.setProcessEnvironment(session.environment());
        second.setWorkingDirectory(folder.path().c_str());
        second.start(QStringLiteral(OSTREL_BINARY), arguments);
        EXPECT_TRUE(second.waitForFinished(30'000)) << "the second launch ends by itself";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        return {second.exitCode(), second.readAllStandardError().toStdString()};
    }

    // The first instance's visible window with this title; empty when it does not show within 10 s.
    QString windowOfFirst(const QString& title) {
        QProcess search;
        search.start("xdotool", {"search", "--sync", "--onlyvisible", "--pid",
                                 QString::number(session.process().processId()), "--name", "^" + title + "$"});
        if (!eventually([&] { return search.state() == QProcess::NotRunning; })) search.kill();
        search.waitForFinished(1000);
        return QString::fromUtf8(search.readAllStandardOutput()).split('\n').first();
    }

    OstrelSession session;
    TemporaryDirectory folder;
};

TEST_F(OstrelOpenWithTest, ASecondLaunchWithFilesHandsThemToTheFirstAndEnds) {
    startFirst();
    writePicture(folder.path() / "holiday.png", {.suffix = ".png"});

    const Ended second = launchAgain({"holiday.png"});
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_FALSE(windowOfFirst("Ostrel Converter").isEmpty()) << "the first instance shows the file: " << session.errors();
    EXPECT_EQ(session.process().state(), QProcess::Running) << "and goes on running";

    const Ended refused = launchAgain({"https://example.com/a.png"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find("Only files on this computer can be converted"), std::string::npos) << refused.errors;

    const Ended plain = launchAgain({"-OstrelAppearance", "dark"});
    EXPECT_EQ(plain.exitCode, 0) << "without files a second launch leaves the first alone";
    EXPECT_NE(plain.errors.find("already running"), std::string::npos) << plain.errors;
}

} // namespace
} // namespace ostrel::test

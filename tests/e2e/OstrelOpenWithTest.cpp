// Files sent to a running Ostrel: a second launch with files, as a file manager's Open With starts it,
// hands them over the session bus and ends.

#include "EnsureQtApplication.h"
#include "OstrelSession.h"
#include "pictures/PictureRecipe.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QUrl>

#include <csignal>
#include <fstream>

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
    EXPECT_FALSE(windowOfFirst("Ostrel").isEmpty()) << "the first instance opens its status panel with the file: " << session.errors();
    EXPECT_EQ(session.process().state(), QProcess::Running) << "and goes on running";

    const Ended refused = launchAgain({"https://example.com/a.png"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find("Only files on this computer can be converted"), std::string::npos) << refused.errors;

    const Ended plain = launchAgain({"-OstrelAppearance", "dark"});
    EXPECT_EQ(plain.exitCode, 0) << "without files a second launch asks the first for its panel: " << plain.errors;
    EXPECT_EQ(session.process().state(), QProcess::Running);
}

// Open With from a program that calls the bus while Ostrel is not running: the bus starts the installed
// program from its activation file and hands it the files.
TEST_F(OstrelOpenWithTest, TheBusStartsTheInstalledProgramForFilesSentWhileNoneRuns) {
    // The bus splits the activation file's Exec line like a shell would.
    const auto prefix = folder.path() / "a prefix with $HOME";
    QProcess install;
    install.start("cmake", {"--install", OSTREL_BUILD_DIR, "--prefix", prefix.c_str()});
    ASSERT_TRUE(install.waitForFinished(60'000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    // A bus of its own that knows only the installed activation file.
    const auto config = folder.path() / "bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=" << folder.path().string()
                          << "</listen><servicedir>" << (prefix / "share/dbus-1/services").string()
                          << "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
    QProcess bus;
    bus.setProcessEnvironment(session.environment());
    bus.start("dbus-daemon", {"--nofork", "--print-address=1", "--config-file=" + QString::fromStdString(config.string())});
    ASSERT_TRUE(bus.waitForReadyRead(10'000)) << bus.readAllStandardError().toStdString();
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    QDBusConnection caller = QDBusConnection::connectToBus(address, "activation caller");
    ASSERT_TRUE(caller.isConnected()) << address.toStdString();

    writePicture(folder.path() / "sent.png", {.suffix = ".png"});
    QDBusMessage call = QDBusMessage::createMethodCall("org.ostrel.Ostrel", "/org/ostrel/Ostrel", "org.ostrel.Ostrel",
                                                       "convertFiles");
    call << QStringList{QUrl::fromLocalFile((folder.path() / "sent.png").c_str()).toString()};
    QDBusPendingCall pending = caller.asyncCall(call, 60'000);
    EXPECT_TRUE(eventually([&] { return pending.isFinished(); }, 60'000));
    EXPECT_EQ(pending.reply().type(), QDBusMessage::ReplyMessage) << pending.reply().errorMessage().toStdString();

    const uint started = caller.interface()->servicePid("org.ostrel.Ostrel").value();
    EXPECT_NE(started, 0u) << "the bus started Ostrel";
    QProcess search;
    search.start("xdotool", {"search", "--sync", "--onlyvisible", "--pid", QString::number(started), "--name",
                             "^Ostrel$"});
    EXPECT_TRUE(eventually([&] { return search.state() == QProcess::NotRunning; }));
    EXPECT_FALSE(QString::fromUtf8(search.readAllStandardOutput()).trimmed().isEmpty()) << "its status panel opens with the file";
    if (search.state() != QProcess::NotRunning) search.kill();
    search.waitForFinished(1000);

    if (started != 0) ::kill(static_cast<pid_t>(started), SIGTERM);
    QDBusConnection::disconnectFromBus("activation caller");
    bus.terminate();
    bus.waitForFinished(5000);
}

} // namespace
} // namespace ostrel::test

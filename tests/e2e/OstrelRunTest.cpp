/*
 * Launches the real binary and checks how it behaves as a running program: its windows, its first
 * and second launch, the arguments it refuses and the settings it must not obey. Most tests begin
 * with startCapturing, which waits for a probe copy to reach the history, so that a later search
 * for windows looks at a launch that has got that far. Windows are looked up by process id through
 * xprop and xdotool, run as separate processes.
 */
#include "EnsureQtApplication.h"
#include "OstrelSession.h"
#include "TemporaryDirectory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace ostrel::test {
namespace {

class OstrelRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_e2e_x11_tests"); }

    // Gives whatever was printed within ten seconds, and an empty string when the program cannot
    // start. That limit also ends an xdotool search with --sync, which otherwise waits until a
    // window turns up.
    static QString run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(10'000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The process ids of the windows the window manager lists (what a taskbar shows).
    static std::vector<qint64> listedWindowOwners() {
        std::vector<qint64> owners;
        const QString list = run("xprop", {"-root", "_NET_CLIENT_LIST"});
        // The list comes as one line of hexadecimal ids separated by commas; each match is one
        // window.
        const QRegularExpression window("0x[0-9a-f]+");
        for (auto it = window.globalMatch(list); it.hasNext();) {
            const QString pid = run("xprop", {"-id", it.next().captured(), "_NET_WM_PID"});
            // From "_NET_WM_PID(CARDINAL) = 4242" this takes 4242. A window without the property
            // has no "= number" in its answer and is left out. A process with several windows
            // appears once for each.
            const auto match = QRegularExpression("= (\\d+)").match(pid);
            if (match.hasMatch()) owners.push_back(match.captured(1).toLongLong());
        }
        return owners;
    }

    // GoogleTest builds the fixture anew for each test, so settings and history do not carry over
    // from one to the next.
    OstrelSession session;
};

TEST_F(OstrelRunTest, RunsWithoutATaskbarEntryUntilTerminated) {
    session.startCapturing();
    // A window that is sure to be listed: without it an empty list would also hold no entry of the
    // program, and the count below would prove nothing.
    ClipboardOwnerProcess window({"--show", "--no-own"});
    ASSERT_TRUE(window.ready());
    const auto owners = listedWindowOwners();
    EXPECT_FALSE(owners.empty()) << "the window manager lists the helper's window";
    EXPECT_EQ(std::count(owners.begin(), owners.end(), session.process().processId()), 0);
    EXPECT_EQ(session.process().state(), QProcess::Running);
    session.stop();
    EXPECT_EQ(session.process().state(), QProcess::NotRunning);
}

TEST_F(OstrelRunTest, TheFirstLaunchWelcomesAndNotesItSoTheNextDoesNot) {
    // The session's constructor notes the user as welcomed, so the file has to go before the
    // start.
    session.forgetWelcome();
    session.startCapturing();
    const QString welcome = run("xdotool", {"search", "--sync", "--onlyvisible", "--pid",
                                            QString::number(session.process().processId()), "--name", "^Welcome to Ostrel$"});
    EXPECT_FALSE(welcome.trimmed().isEmpty()) << "the welcome window opens at the first launch";
    // Paths that begin with ":/" are Qt resources, so files missing on the disk do not count here.
    EXPECT_EQ(session.errors().find("Cannot open file ':/"), std::string::npos)
        << "the program's own resources, its icon among them, are built in: " << session.errors();
    std::ifstream settings(session.settingsFile());
    const std::string written((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    // Read while the program still runs: the note must be on disk once the window shows, not only
    // after a clean exit.
    EXPECT_NE(written.find("welcomed=true"), std::string::npos) << written;
    session.stop();

    // By the time a copy is recorded the launch has run to its end, welcome window or not.
    session.startCapturing();
    // No --sync here, as the search would then wait for the very window that must not come.
    EXPECT_EQ(run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(session.process().processId())}), "")
        << "no window at the next launch";
}

// Without a tray (as here), the panel opens under the pointer.
TEST_F(OstrelRunTest, ASecondLaunchWithoutFilesOpensTheFirstsStatusPanelAndEnds) {
    session.startCapturing();
    QProcess second;
    // The same folders as the first launch, so that both run as one user's.
    second.setProcessEnvironment(session.environment());
    QElapsedTimer timer;
    timer.start();
    second.start(QStringLiteral(OSTREL_BINARY), {});
    ASSERT_TRUE(second.waitForFinished(10'000));
    // Tighter than the wait above: a second launch that ends, but slowly, fails here, and one that
    // hangs fails there.
    EXPECT_LT(timer.elapsed(), 5'000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // Searches under the first launch's process id, so a panel of the second's own would not pass.
    const QString panel = run("xdotool", {"search", "--sync", "--onlyvisible", "--pid",
                                          QString::number(session.process().processId()), "--name", "^Ostrel$"});
    EXPECT_FALSE(panel.trimmed().isEmpty()) << "the first instance's status panel opens: " << session.errors();

    EXPECT_EQ(session.process().state(), QProcess::Running);
    session.copy({"--target", "UTF8_STRING=after the second launch"});
    EXPECT_TRUE(session.waitForRow("after the second launch")) << "the first instance still captures";
}

TEST_F(OstrelRunTest, AnUnknownOptionOrAMissingFileIsRefusedBeforeAnythingStarts) {
    TemporaryDirectory folder;
    // Exists but is no picture, so the complaint in the last case can only be about the other
    // name.
    std::ofstream(folder / "here.png") << "not looked at";
    // A bad option ends with status 2 and a missing file with 1. A long option with a single dash
    // is refused as well.
    const struct {
        QStringList arguments;
        int status;
        std::string message;
    } cases[] = {
        {{"--frobnicate"}, 2, "ostrel: unknown option --frobnicate (see ostrel --help)\n"},
        {{"-version"}, 2, "ostrel: unknown option -version (see ostrel --help)\n"},
        {{"here.png", "missing.png"}, 1, "ostrel: no such file: " + (folder / "missing.png").string() + "\n"},
    };
    for (const auto& c : cases) {
        QProcess ostrel;
        ostrel.setProcessEnvironment(session.environment());
        // The files are named relative to this folder, while the expected message gives the full
        // path.
        ostrel.setWorkingDirectory(folder.path().c_str());
        ostrel.start(QStringLiteral(OSTREL_BINARY), c.arguments);
        ASSERT_TRUE(ostrel.waitForFinished(30'000));
        EXPECT_EQ(ostrel.exitCode(), c.status);
        EXPECT_EQ(ostrel.readAllStandardError().toStdString(), c.message);
        // The session's own process is never started in this test, so a history file could only
        // come from these launches.
        EXPECT_FALSE(std::filesystem::exists(session.historyFile())) << "no history was opened";
    }
}

// A developer preview key left in the settings file does not take the launch over: previews count
// only when given on the command line.
TEST_F(OstrelRunTest, APreviewKeyInTheSettingsFileIsNotAPreview) {
    // Opening the file this way replaces what the constructor wrote, so welcomed=true is repeated:
    // without it the welcome window could show and fail the check for no windows. The stream is a
    // temporary, so the text is on disk before the program starts.
    std::ofstream(session.settingsFile()) << "[General]\nwelcomed=true\nOstrelPreviewConverter=true\n"
                                             "OstrelPreviewWelcome=true\n";
    session.startCapturing(); // fails unless copies are recorded
    EXPECT_EQ(run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(session.process().processId())}), "")
        << "no preview window";
}

} // namespace
} // namespace ostrel::test

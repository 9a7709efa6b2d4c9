// What the program does with bad input: oversized and hung clipboard owners, and a history it cannot
// open.

#include "EnsureQtApplication.h"
#include "OstrelSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using Types = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so every test has its own session and its changes
// to the environment do not reach the next one. Those changes have to come before the program is
// started, because a process gets its environment at launch.
class OstrelBadInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_e2e_x11_tests"); }

    // Waits for the launch's alert, checks what it says on standard error, dismisses it with Return and
    // waits for the program to end.
    void dismissAlert(const std::string& because) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // later checks still run.
        ASSERT_TRUE(eventually([&] { return session.errors().find("Ostrel could not open its history") != std::string::npos; }))
            << session.errors();
        EXPECT_NE(session.errors().find(because), std::string::npos) << session.errors();
        QProcess search;
        // With --sync the search waits for a matching window to appear, since the message on
        // standard error may come before the window is shown. Starting it without blocking lets
        // eventually bound that wait.
        search.start("xdotool", {"search", "--sync", "--onlyvisible", "--pid", QString::number(session.process().processId()),
                                 "--name", "^Ostrel$"});
        ASSERT_TRUE(eventually([&] { return search.state() == QProcess::NotRunning; }));
        // The search prints one window id per line. With no output the split still gives one empty
        // string, so first() has an element and the next check reports the missing window.
        const QString window = QString::fromUtf8(search.readAllStandardOutput()).split('\n').first();
        ASSERT_FALSE(window.isEmpty()) << "no alert window";
        ASSERT_EQ(session.process().state(), QProcess::Running) << "the alert waits for the user";
        // Return goes to whichever window has the focus, so the alert is activated first, and
        // --sync holds the key back until it is active.
        QProcess::execute("xdotool", {"windowactivate", "--sync", window, "key", "Return"});
        ASSERT_TRUE(eventually([&] { return session.process().state() == QProcess::NotRunning; }));
        // An exit code means something only after a normal exit, so this is checked before the
        // code.
        EXPECT_EQ(session.process().exitStatus(), QProcess::NormalExit) << "no crash";
        EXPECT_EQ(session.process().exitCode(), 1);
    }

    OstrelSession session;
};

TEST_F(OstrelBadInputTest, OversizedRepresentationIsDroppedAndMemoryReturns) {
    // Freed memory goes straight back to the system, so that the resident size tells.
    session.environment().insert("ASAN_OPTIONS",
                                 session.environment().value("ASAN_OPTIONS") + ":quarantine_size_mb=0");
    session.startCapturing();
    // Measured after the launch, so that the program's own start does not count as growth.
    const auto before = session.residentKiB();
    // The image is 60 MiB (60 x 1048576 = 62914560 bytes), offered in chunks of 1 MiB beside a
    // short text.
    ClipboardOwnerProcess& owner = session.copy({"--target", "UTF8_STRING=with a huge image", "--target-size",
                                                 "image/png=62914560", "--chunk", "1048576"});
    const auto row = session.waitForRow("with a huge image");
    ASSERT_TRUE(row) << session.errors();
    EXPECT_EQ(row->types, (Types{"public.utf8-plain-text"}));
    EXPECT_TRUE(owner.wasAskedFor("image/png"));
    // Waiting for the end of the transfer also keeps the second measurement from falling in the
    // middle of it.
    EXPECT_TRUE(owner.waitForLine("done image/png")) << "the oversized transfer was taken to its end";
    const auto after = session.residentKiB();
    // The limit is 24 MiB, well below the 60 MiB sent, so a program still holding the whole image
    // would exceed it.
    EXPECT_LT(after - before, 24 * 1024) << "resident before " << before << " KiB, after " << after << " KiB";
}

TEST_F(OstrelBadInputTest, HungOwnersDelayCaptureButLoseNoLaterCopy) {
    session.startCapturing();
    ClipboardOwnerProcess& hung = session.copy({"--hang", "--target", "UTF8_STRING=never answered"});
    // The next copy must wait until the program has asked this owner. Otherwise the new owner
    // could replace it first and the hang would never be met.
    EXPECT_TRUE(hung.wasAskedFor("TARGETS", 10'000));
    session.copy({"--target", "UTF8_STRING=after a hung owner"});
    EXPECT_TRUE(session.waitForRow("after a hung owner")) << session.errors();

    // This owner lists its targets and gives its text but leaves text/html unanswered, so the
    // entry must be stored with the text alone.
    ClipboardOwnerProcess& half = session.copy(
        {"--hang-target", "text/html", "--target", "UTF8_STRING=half answered", "--target", "text/html=<p>never</p>"});
    EXPECT_TRUE(half.wasAskedFor("text/html", 10'000));
    const auto partial = session.waitForRow("half answered");
    ASSERT_TRUE(partial) << "what the owner did answer is kept";
    EXPECT_EQ(partial->types, (Types{"public.utf8-plain-text"}));

    session.copy({"--target", "UTF8_STRING=after a half-hung owner"});
    EXPECT_TRUE(session.waitForRow("after a half-hung owner"));
    EXPECT_EQ(session.process().state(), QProcess::Running) << session.errors();
}

TEST_F(OstrelBadInputTest, UncreatableDataFolderGivesTheAlert) {
    // A file where the data folder's parent should be; as root, permissions would not stop the program.
    std::ofstream(session.path("not-a-folder").toStdString()) << "a file";
    session.environment().insert("XDG_DATA_HOME", session.path("not-a-folder"));
    session.start();
    dismissAlert("Not a directory");
}

TEST_F(OstrelBadInputTest, CorruptHistoryGivesTheAlertAndIsLeftAsItWas) {
    // Opening a file for writing does not create its folders, and the program has not run yet to
    // make them.
    std::filesystem::create_directories(session.historyFile().parent_path());
    const std::string garbage(8192, 'x');
    // An SQLite database starts with a fixed header, which a run of x does not match. The
    // temporary stream closes at the end of this statement, so all 8192 bytes are written before
    // the program starts.
    std::ofstream(session.historyFile(), std::ios::binary) << garbage;
    session.start();
    dismissAlert("file is not a database");
    std::ifstream file(session.historyFile(), std::ios::binary);
    // Read after the program has ended, so it can no longer change the file. A file that was
    // deleted reads as empty and fails here too.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), garbage);
}

} // namespace
} // namespace ostrel::test

// A conversion in the real program, in its converter process: files sent meanwhile are refused with
// the reason, and quitting ends the program and the conversion at once, leaving nothing half-written.

#include "EnsureQtApplication.h"
#include "FolderListing.h"
#include "OstrelSession.h"
#include "SlowDrawing.h"
#include "XClients.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <set>

namespace ostrel::test {
namespace {

// The child of `parent` running ostrel-convert, or 0.
pid_t converterOf(qint64 parent) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= line.size()) continue;
        const std::string command = line.substr(open + 1, close - open - 1);
        if (command == "ostrel-convert" && std::stoll(line.substr(close + 4)) == parent) return std::stoi(name);
    }
    return 0;
}

class OstrelConversionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_e2e_x11_tests"); }

    OstrelSession session;
    TemporaryDirectory folder;
};

TEST_F(OstrelConversionTest, FilesSentDuringARunAreRefusedAndQuittingEndsTheRunAtOnce) {
    std::ofstream(folder.path() / "first.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30"/></svg>)";
    // A filter that keeps the drawing busy for minutes: far longer than the quit may take, however busy
    // the machine.
    std::ofstream(folder.path() / "slow.svg") << slowDrawing(2000);
    const auto originals = listFolder(folder.path());
    session.process().setWorkingDirectory(folder.path().c_str());
    session.start({"-OstrelPreviewConverter", "true", "-OstrelPreviewFiles", "first.svg,slow.svg", "-OstrelPreviewChoose",
                   "PNG", "-OstrelPreviewRun", "true"});
    // The first picture is done, so the run is on the second.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder.path() / "first.png"); }, 60'000))
        << session.errors();
    const pid_t converter = converterOf(session.process().processId());
    ASSERT_NE(converter, 0) << "the conversion runs in a process of its own";

    QProcess second;
    second.setProcessEnvironment(session.environment());
    second.setWorkingDirectory(folder.path().c_str());
    second.start(QStringLiteral(OSTREL_BINARY), {"first.svg"});
    ASSERT_TRUE(second.waitForFinished(30'000));
    EXPECT_EQ(second.exitCode(), 1) << "files the converter cannot take now are refused";
    EXPECT_NE(second.readAllStandardError().indexOf("converting other files"), -1);
    ASSERT_EQ(session.process().state(), QProcess::Running);
    ASSERT_FALSE(std::filesystem::exists(folder.path() / "slow.png")) << "the run is still on the second picture";

    // "Quit Ostrel", the last row of the status panel.
    const QString panel = run("xdotool", {"search", "--onlyvisible", "--pid",
                                          QString::number(session.process().processId()), "--name", "^Ostrel$"})
                              .split('\n')
                              .first();
    ASSERT_FALSE(panel.isEmpty());
    const auto rect = geometryOf(panel);
    ASSERT_TRUE(rect);
    const auto asked = std::chrono::steady_clock::now();
    run("xdotool", {"mousemove", QString::number(rect->center().x()), QString::number(rect->bottom() - 16), "click", "1"});
    ASSERT_TRUE(session.process().waitForFinished(10'000)) << session.errors();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10)) << "quitting waits for no conversion";
    EXPECT_EQ(session.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(session.process().exitCode(), 0);
    EXPECT_TRUE(eventually([&] { return ::kill(converter, 0) != 0 && errno == ESRCH; }, 5'000))
        << "the converter process ends with the program";

    auto left = listFolder(folder.path());
    left.erase("first.png");
    EXPECT_EQ(left, originals) << "nothing half-written, no temporary file";
}

} // namespace
} // namespace ostrel::test

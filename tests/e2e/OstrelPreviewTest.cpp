// The developer previews in the real program: each replaces the launch with one window, opens no
// history, and reports on standard output.

#include "EnsureQtApplication.h"
#include "OstrelSession.h"
#include "pictures/PictureRecipe.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel::test {
namespace {

// Starts the real binary with preview options on its command line and watches it from outside:
// converted files on disk, windows found by xdotool under its process id, and lines on standard
// output. A test starts the session's process first, as window() and output() both ask that
// process. It runs on its own, so most checks poll through eventually rather than look once.
class OstrelPreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_e2e_x11_tests"); }

    // Compares the first eight bytes only, so it tells the format and not that the picture is
    // whole. A missing file, or one still shorter than eight bytes, fails the read and gives
    // false, which lets a caller poll while the file is being written.
    static bool isPNG(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        char signature[8] = {};
        file.read(signature, sizeof signature);
        return file && std::string(signature, 8) == "\x89PNG\r\n\x1a\n";
    }

    // Reading empties the process's buffer, so each call adds to stdout_ and returns everything so
    // far. A line that arrives in two pieces is still found, and a failure message can print it
    // again.
    std::string output() { return (stdout_ += session.process().readAllStandardOutput()).toStdString(); }

    // The program's visible window with this title; empty until it shows.
    QString window(const QString& title) {
        // The title is matched as a whole pattern: "Ostrel" does not find "Ostrel Memory".
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(session.process().processId()),
                                 "--name", "^" + title + "$"});
        // With nothing printed, split gives one empty string, so first() is valid and the result
        // is empty.
        if (!search.waitForFinished(10'000)) search.kill();
        return QString::fromUtf8(search.readAllStandardOutput()).split('\n').first();
    }

    OstrelSession session;
    TemporaryDirectory folder;
    QByteArray stdout_;
};

TEST_F(OstrelPreviewTest, TheConverterPreviewConvertsTheFilesWithTheOfferOfThatTitle) {
    writePicture(folder.path() / "a.jpg", {.suffix = ".jpg", .width = 64, .height = 48});
    writePicture(folder.path() / "b.tif", {.suffix = ".tif", .width = 32, .height = 32});
    session.process().setWorkingDirectory(folder.path().c_str());
    // The names are relative to the working directory set above. The empty entries between and
    // after the commas must not keep the two pictures from being converted.
    session.start({"-OstrelPreviewConverter", "true", "-OstrelPreviewFiles", "a.jpg,,b.tif,", "-OstrelPreviewChoose",
                   "PNG", "-OstrelPreviewRun", "true"});

    // Each picture becomes a PNG of the same name beside it.
    ASSERT_TRUE(eventually([&] { return isPNG(folder.path() / "a.png") && isPNG(folder.path() / "b.png"); }, 60'000))
        << session.errors();
    EXPECT_EQ(session.process().state(), QProcess::Running);
    // The session creates only the data folder, so a folder inside it would come from the program.
    EXPECT_FALSE(std::filesystem::exists(session.historyFile().parent_path())) << "the preview opens no history";
}

TEST_F(OstrelPreviewTest, TheConverterPreviewsPanelSaysEachTimeItCloses) {
    session.start({"-OstrelPreviewConverter", "true"});
    QString panel;
    ASSERT_TRUE(eventually([&] { return !(panel = window("Ostrel")).isEmpty(); }, 30'000)) << session.errors();
    // --sync waits until the panel is active, so that Escape goes to it.
    QProcess::execute("xdotool", {"windowactivate", "--sync", panel, "key", "Escape"});
    EXPECT_TRUE(eventually([&] { return output().find("preview: panel closed\n") != std::string::npos; }))
        << "stdout: " << output() << "\nstderr: " << session.errors();
    EXPECT_TRUE(eventually([&] { return window("Ostrel").isEmpty(); }));
}

TEST_F(OstrelPreviewTest, TheMemoryPreviewShowsTheMemoryCheckInAWindowOfItsOwnAfterTheLaunch) {
    session.start({"-OstrelPreviewMemory", "true"});
    EXPECT_TRUE(eventually([&] { return !window("Ostrel Memory").isEmpty(); }, 30'000)) << session.errors();
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(session.historyFile()); })) << "after a full launch";
}

TEST_F(OstrelPreviewTest, TheWelcomePreviewSaysWhichWindowItShows) {
    session.start({"-OstrelPreviewWelcome", "true", "-OstrelPreviewWelcomeGranted", "true"});
    // With MultilineOption the anchors match at line ends, so other output may surround the line.
    const QRegularExpression line(QStringLiteral("^preview: window (\\d+)$"), QRegularExpression::MultilineOption);
    QRegularExpressionMatch match;
    ASSERT_TRUE(eventually([&] { return (match = line.match(QString::fromStdString(output()))).hasMatch(); }, 30'000))
        << "stdout: " << output() << "\nstderr: " << session.errors();
    const QString window = match.captured(1);
    EXPECT_NE(window.toULongLong(), 0u);

    QProcess search;
    // xdotool prints decimal ids, one a line, so the captured text can be compared as it is.
    search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(session.process().processId())});
    ASSERT_TRUE(search.waitForFinished(10'000));
    EXPECT_TRUE(QString::fromUtf8(search.readAllStandardOutput()).split('\n').contains(window))
        << "the number is that of the program's visible window";
    EXPECT_FALSE(std::filesystem::exists(session.historyFile().parent_path())) << "the preview opens no history";
}

} // namespace
} // namespace ostrel::test

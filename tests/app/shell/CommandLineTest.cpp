// The command line of a launch: the usage and the version, an unknown option, a missing file, and
// files beside the "-Setting value" pairs.
#include "shell/CommandLine.h"

#include "TemporaryDirectory.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

using CommandLine::Action;

TEST(CommandLineTest, TheUsageAndTheVersionComeFirstAndAnythingElseIsReadAfterThem) {
    test::TemporaryDirectory folder;
    // The temporary stream is closed at the end of this statement, so a.png is on disk before a
    // row is read. It is the one file the rows can find in the folder; b.png and gone.png are
    // missing.
    std::ofstream(folder / "a.png") << "a";
    // Given to read() as the folder that bare names are resolved against, so the results do not
    // depend on where the test is run.
    const QString here = QString::fromStdString(folder.path().string());
    const QString a = QStringLiteral("file://") + here + QStringLiteral("/a.png");
    const struct {
        const char* what;
        QStringList arguments;
        Action action;
        // 0 for run, help and version, 1 for a file that is not there, 2 for an unknown option or
        // a setting without its value.
        int status;
        QString message;
        // The files handed on, as URIs. The list is empty for help and version even with a file
        // beside them, and for a refusal even when a good file came first: a.png followed by the
        // missing b.png yields no files.
        QStringList files;
    } cases[] = {
        {"nothing: run", {"ostrel"}, Action::run, 0, {}, {}},
        {"--help", {"ostrel", "--help"}, Action::help, 0, {}, {}},
        {"-h", {"ostrel", "-h"}, Action::help, 0, {}, {}},
        {"--version, beside a file that is not there", {"ostrel", "gone.png", "--version"}, Action::version, 0, {}, {}},
        {"-v", {"ostrel", "-v"}, Action::version, 0, {}, {}},
        {"-v before a file", {"ostrel", "-v", "a.png"}, Action::version, 0, {}, {}},
        {"-version is no setting", {"ostrel", "-version"}, Action::refuse, 2,
         "unknown option -version (see ostrel --help)", {}},
        {"-help is no setting, even with a value", {"ostrel", "-help", "a.png"}, Action::refuse, 2,
         "unknown option -help (see ostrel --help)", {}},
        {"another single letter", {"ostrel", "a.png", "-x", "1"}, Action::refuse, 2,
         "unknown option -x (see ostrel --help)", {}},
        {"a setting without its value", {"ostrel", "a.png", "-retentionDays"}, Action::refuse, 2,
         "the setting -retentionDays needs a value (see ostrel --help)", {}},
        {"a setting whose value would be --", {"ostrel", "-isPaused", "--", "a.png"}, Action::refuse, 2,
         "the setting -isPaused needs a value (see ostrel --help)", {}},
        {"a setting's value is not an option", {"ostrel", "-OstrelPreviewIcon", "--help"}, Action::run, 0, {}, {}},
        {"after -- every argument is a file", {"ostrel", "--", "--help"}, Action::refuse, 1,
         "no such file: " + here + "/--help", {}},
        {"an unknown option", {"ostrel", "--verbose"}, Action::refuse, 2, "unknown option --verbose (see ostrel --help)",
         {}},
        {"an unknown option after files", {"ostrel", "a.png", "--frobnicate=1"}, Action::refuse, 2,
         "unknown option --frobnicate=1 (see ostrel --help)", {}},
        {"a file that does not exist, by its name", {"ostrel", "a.png", "b.png"}, Action::refuse, 1,
         "no such file: " + here + "/b.png", {}},
        {"a file URI that does not exist", {"ostrel", "file:///nowhere/c.png"}, Action::refuse, 1,
         "no such file: /nowhere/c.png", {}},
        {"files around setting pairs", {"ostrel", "-isPaused", "true", "a.png", "-retentionDays", "3"}, Action::run, 0,
         {}, {a}},
        {"another computer's files are the receiver's to refuse", {"ostrel", "https://example.com/a.png"}, Action::run,
         0, {}, {"https://example.com/a.png"}},
    };
    for (const auto& c : cases) {
        // The first argument is the program's own name and does not count as a file. A setting
        // uses up the argument after it: in "-isPaused true a.png -retentionDays 3" neither true
        // nor 3 is looked for as a file, and a.png alone remains.
        const CommandLine::Request request = CommandLine::read(c.arguments, here);
        EXPECT_EQ(request.action, c.action) << c.what;
        EXPECT_EQ(request.status, c.status) << c.what;
        EXPECT_EQ(request.message, c.message) << c.what;
        EXPECT_EQ(request.files, c.files) << c.what;
    }
}

TEST(CommandLineTest, TheUsageNamesEveryArgumentAndTheVersionIsTheBuildsOwn) {
    const QString usage = CommandLine::usage();
    // Fragments rather than the whole text, so the wording around them can change without touching
    // the test.
    for (const char* part : {"Usage: ostrel [FILE...] [-Setting value...]", "--help", "-v, --version", "-Setting value",
                             "everything after -- is a file", "without files opens its status panel"}) {
        EXPECT_TRUE(usage.contains(QString::fromUtf8(part))) << part;
    }
    EXPECT_TRUE(usage.endsWith('\n'));
    // The version belongs to the whole process, so it is emptied again at the end; a later test
    // would otherwise see 4.5.6.
    QCoreApplication::setApplicationVersion(QStringLiteral("4.5.6"));
    EXPECT_EQ(CommandLine::version(), "Ostrel 4.5.6\n");
    QCoreApplication::setApplicationVersion(QString());
}

} // namespace
} // namespace ostrel

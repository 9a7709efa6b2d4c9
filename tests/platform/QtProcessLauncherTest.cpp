#include "process/QtProcessLauncher.h"

#include "TemporaryDirectory.h"
#include "WaitUntil.h"

#include <QDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ostrel {
namespace {

using test::waitUntil;

std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(QtProcessLauncherTest, AChildIsReportedOnceItHasEndedWithItsStatusAndWhatItSaidOnStandardError) {
    test::TemporaryDirectory folder;
    const auto gate = folder / "gate";
    QtProcessLauncher launcher;
    std::vector<ProcessExit> exits;
    const auto record = [&](const ProcessExit& exit) { exits.push_back(exit); };
    // The child waits for the gate file, so that it is still running when start() returns.
    const std::string script = "while [ ! -e \"$0\" ]; do sleep 0.01; done; echo out; echo 'no such thing' >&2; exit 3";
    ASSERT_TRUE(launcher.start({"/bin/sh", "-c", script, gate.string()}, record));
    EXPECT_TRUE(exits.empty());
    std::ofstream(gate) << "";
    ASSERT_TRUE(waitUntil([&] { return !exits.empty(); }));
    EXPECT_EQ(exits[0].status, 3);
    EXPECT_FALSE(exits[0].crashed);
    EXPECT_EQ(exits[0].errors, "no such thing\n") << "standard output is not kept";

    // A program that can't be started is known before start() returns, and never reported as ended.
    // The child after it shows that the event loop ran past any report of the first.
    EXPECT_FALSE(launcher.start({(folder / "missing").string()}, record));
    EXPECT_FALSE(launcher.start({}, record));
    // A long complaint is kept up to the limit; a signal is a crash.
    ASSERT_TRUE(launcher.start({"/bin/sh", "-c", "head -c 100000 /dev/zero | tr '\\0' x >&2; kill -9 $$"}, record));
    ASSERT_TRUE(waitUntil([&] { return exits.size() >= 2; }));
    EXPECT_EQ(exits.size(), 2u);
    EXPECT_TRUE(exits[1].crashed);
    EXPECT_EQ(exits[1].errors, std::string(ProcessExit::errorsLimit, 'x'));
}

TEST(QtProcessLauncherTest, ADetachedProgramRunsInTheHomeFolderWithItsArgumentsAsTheyAre) {
    test::TemporaryDirectory folder;
    const auto output = folder / "output";
    QtProcessLauncher launcher;
    // "$1" is written as it is: nothing in an argument is read by a shell.
    ASSERT_TRUE(launcher.startDetached({"/bin/sh", "-c", "{ pwd; printf '%s' \"$1\"; } > \"$0.part\" && mv \"$0.part\" \"$0\"",
                                        output.string(), "$HOME; `id` 'quoted'"}));
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(output); }));
    EXPECT_EQ(contents(output), QDir::homePath().toStdString() + "\n$HOME; `id` 'quoted'");

    EXPECT_FALSE(launcher.startDetached({(folder / "missing").string()}));
    EXPECT_FALSE(launcher.startDetached({}));
}

} // namespace
} // namespace ostrel

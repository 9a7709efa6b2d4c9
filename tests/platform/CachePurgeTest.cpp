// Freeing cached memory: the fixed command, what the user is told of each way it can end, and the
// helper that pkexec runs, which does nothing but its one thing.
#include "process/CachePurge.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The whole vector is compared, so an added option would fail too. pkexec is named by its absolute
// path, which keeps PATH out of the choice.
TEST(CachePurgeTest, TheCommandIsPkexecAndTheHelperBesideTheProgramNothingElse) {
    EXPECT_EQ(CachePurge::command("/opt/ostrel/libexec/ostrel/ostrel-drop-caches"),
              (std::vector<std::string>{"/usr/bin/pkexec", "/opt/ostrel/libexec/ostrel/ostrel-drop-caches"}));
    // Without an argument, command() picks the helper's path itself, so this loop checks what no
    // argument may contain rather than a fixed path.
    for (const std::string& argument : CachePurge::command()) {
        EXPECT_EQ(argument.find("/bin/sh"), std::string::npos);
        EXPECT_EQ(argument.find("drop_caches"), std::string::npos) << "the helper knows what to write";
    }
}

// Status 127 alone does not tell a missing agent, a refusal and a missing helper apart; the error
// text does. For status 1 the helper's message follows the failure sentence, without its
// "ostrel-drop-caches: " prefix and newline, and gains a full stop. The true in the last row
// outweighs its status 0.
TEST(CachePurgeTest, EachWayItEndsIsToldInTheUsersWords) {
    const std::vector<std::pair<ProcessExit, std::optional<std::string>>> cases{
        {{0, false, ""}, std::nullopt},
        // The user dismissed the password prompt: nothing to tell.
        {{126, false, "Error executing command as another user: Request dismissed\n"}, std::nullopt},
        {{127, false, "Error executing command as another user: No authentication agent found.\n"},
         "No authentication agent is running to ask for an administrator's password."},
        {{127, false, "Error executing command as another user: Not authorized\n\nThis incident has been reported.\n"},
         "The password was not accepted, or this account may not do it."},
        {{127, false, "Error accessing /home/ann/.local/libexec/ostrel/ostrel-drop-caches: No such file or directory\n"},
         "Its helper, ostrel-drop-caches, is missing. Install Ostrel again."},
        {{1, false, "ostrel-drop-caches: cannot write /proc/sys/vm/drop_caches: Operation not permitted\n"},
         "Dropping the page cache failed: cannot write /proc/sys/vm/drop_caches: Operation not permitted."},
        {{1, false, ""}, "Dropping the page cache failed."},
        {{0, true, ""}, "pkexec ended unexpectedly."},
    };
    for (const auto& [exit, told] : cases) EXPECT_EQ(CachePurge::problem(exit), told) << exit.status << " " << exit.errors;
    // A process that never started leaves no ProcessExit to judge, hence the separate call. Only
    // the mention of pkexec is fixed; the wording is free.
    EXPECT_NE(CachePurge::notStarted().find("pkexec"), std::string::npos);
}

// Runs the helper directly, without pkexec, and expects the argument to be refused with status 2.
TEST(CachePurgeTest, TheHelperTakesNoArguments) {
    QProcess helper;
    helper.start(QStringLiteral(OSTREL_DROP_CACHES_HELPER), {QStringLiteral("/etc/passwd")});
    // This is also false if the helper could not be started, so the checks below run on a finished
    // process.
    ASSERT_TRUE(helper.waitForFinished(10'000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 2);
    EXPECT_EQ(helper.readAllStandardError().toStdString(), "ostrel-drop-caches: takes no arguments\n");
}

} // namespace
} // namespace ostrel

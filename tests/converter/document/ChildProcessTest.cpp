/*
 * Runs real shell commands through ChildProcess::run and checks how each run ends: by itself, at
 * its time limit, on a stop request, or because the process that started it was killed. Commands
 * that leave another process running write its id to a file in a temporary folder; waitForPid
 * reads that file and endsSoon then watches the process disappear. The tests rely on /bin/sh and
 * on /proc.
 */
#include "document/ChildProcess.h"

#include "base/ScopedEnv.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <thread>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// The process id a shell wrote into `file`, waiting up to 10 s for it to appear.
std::optional<pid_t> waitForPid(const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(file);
        long pid = 0;
        // The shell creates the file before it writes the number, so a missing or still empty file
        // is no error: the read fails and is tried again after a short sleep.
        if (in >> pid && pid > 0) return static_cast<pid_t>(pid);
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

// True once `pid` is gone or a zombie, waiting up to 10 s.
bool endsSoon(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        // Signal 0 sends nothing and only asks whether the process exists. Any error but ESRCH,
        // such as a lack of permission, still means that it does.
        if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            // A killed process stays a zombie until its parent collects it, and signal 0 still
            // succeeds on it, so its state has to be looked up as well.
            if (line.starts_with("State:") && line.find('Z') != std::string::npos) return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST(ChildProcessTest, AProgramThatEndsGivesItsExitStatus) {
    const auto result = ChildProcess::run("/bin/sh", {"-c", "exit 3"}, 10s, {});
    EXPECT_EQ(result.ending, ChildProcess::Ending::exited);
    EXPECT_EQ(result.status, 3);
    // $$ is the shell's own id, so it dies by a signal and has no exit code. The -1 cannot be
    // confused with a real one, which is 0 to 255.
    EXPECT_EQ(ChildProcess::run("/bin/sh", {"-c", "kill -9 $$"}, 10s, {}).status, -1);
}

TEST(ChildProcessTest, AMissingProgramIsNotStarted) {
    EXPECT_EQ(ChildProcess::run("/nonexistent/program", {}, 1s, {}).ending, ChildProcess::Ending::notStarted);
}

TEST(ChildProcessTest, WhatTheProgramLeftRunningIsKilledWhenItEnds) {
    test::TempFolder folder;
    const auto pidFile = folder / "pid";
    // The shell puts the sleep in the background, notes its id from $! and ends at once, so the
    // run ends normally while the sleep would go on for a minute.
    const auto result =
        ChildProcess::run("/bin/sh", {"-c", "sleep 60 & echo $! > '" + pidFile.string() + "'"}, 10s, {});
    EXPECT_EQ(result.ending, ChildProcess::Ending::exited);
    EXPECT_EQ(result.status, 0);
    const auto left = waitForPid(pidFile);
    ASSERT_TRUE(left);
    EXPECT_TRUE(endsSoon(*left));
}

TEST(ChildProcessTest, PassingTheTimeLimitKillsTheWholeGroup) {
    test::TempFolder folder;
    const auto pidFile = folder / "pid";
    const auto started = std::chrono::steady_clock::now();
    // The closing `wait` keeps the shell alive as long as its sleep, so only the 300 ms limit can
    // end the run early.
    const auto result = ChildProcess::run(
        "/bin/sh", {"-c", "sleep 60 & echo $! > '" + pidFile.string() + "'; wait"}, 300ms, {});
    EXPECT_EQ(result.ending, ChildProcess::Ending::timedOut);
    // Far below the 60 s of the sleep, yet wide enough for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    const auto child = waitForPid(pidFile);
    ASSERT_TRUE(child);
    EXPECT_TRUE(endsSoon(*child));
}

TEST(ChildProcessTest, AStopRequestKillsTheWholeGroupAtOnce) {
    test::TempFolder folder;
    const auto pidFile = folder / "pid";
    std::stop_source stop;
    // A second thread is needed because run blocks this one. It waits for the id first, so that
    // the request comes when the sleep is already running; without an id no stop is requested and
    // the run goes to its 60 s limit.
    std::thread stopper([&] {
        if (waitForPid(pidFile)) stop.request_stop();
    });
    const auto result = ChildProcess::run(
        "/bin/sh", {"-c", "sleep 60 & echo $! > '" + pidFile.string() + "'; wait"}, 60s, stop.get_token());
    stopper.join();
    EXPECT_EQ(result.ending, ChildProcess::Ending::stopped);
    const auto child = waitForPid(pidFile);
    ASSERT_TRUE(child);
    EXPECT_TRUE(endsSoon(*child));
}

TEST(ChildProcessTest, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
    test::TempFolder folder;
    const auto out = folder / "args";
    // The argument after the script becomes $0, hence the "sh"; the other four are "$@", each
    // printed with a bar behind it. A shell in between would have expanded $HOME and * and split
    // the rest.
    const auto result = ChildProcess::run(
        "/bin/sh", {"-c", "printf '%s|' \"$@\" > '" + out.string() + "'", "sh", "a b", "$HOME", "; rm -rf x", "*"}, 10s,
        {});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(toString(test::readFile(out)), "a b|$HOME|; rm -rf x|*|");
}

TEST(ChildProcessTest, TheProgramGetsTheGivenVariablesOverOursAndNoDescriptorButItsOwnThree) {
    test::TempFolder folder;
    const auto out = folder / "out";
    // Three cases are told apart: a variable only ours, one of ours that the call replaces, and
    // one that only the call gives.
    const ScopedEnv ours("OSTREL_OURS", "kept");
    const ScopedEnv replaced("OSTREL_REPLACED", "ours");
    int leaked[2] = {-1, -1};
    ASSERT_EQ(::pipe(leaked), 0) << "descriptors without close-on-exec";
    // The shell lists its own descriptors through $$. The `>>` belongs to tr and not to the shell,
    // so the output file is not in the list, whereas the pipe opened above would be if it were
    // passed on.
    const auto result = ChildProcess::run(
        "/bin/sh",
        {"-c", "printf '%s|%s|%s|' \"$OSTREL_OURS\" \"$OSTREL_REPLACED\" \"$OSTREL_NEW\" > '" + out.string() +
                   "'; ls /proc/$$/fd | tr '\\n' ' ' >> '" + out.string() + "'"},
        10s, {}, {{"OSTREL_REPLACED", "given"}, {"OSTREL_NEW", "new"}});
    ::close(leaked[0]);
    ::close(leaked[1]);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(toString(test::readFile(out)), "kept|given|new|0 1 2 ");
}

TEST(ChildProcessTest, TheProgramEndsWhenTheProcessThatStartedItIsKilled) {
    test::TempFolder folder;
    const auto pidFile = folder / "pid";
    // The starter waits for the program as a converter process would, and is killed meanwhile.
    const pid_t starter = ::fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        // `exec` replaces the shell but keeps its id, so the file names the sleeping program
        // itself. Its 600 s outlast every wait here, so it cannot end by itself in time to pass
        // the test.
        ChildProcess::run("/bin/sh", {"-c", "echo $$ > '" + pidFile.string() + "'; exec sleep 600"}, 600s, {});
        ::_exit(0);
    }
    const auto program = waitForPid(pidFile);
    ::kill(starter, SIGKILL);
    // The starter is collected before the assertions, so a failing one leaves no zombie behind; a
    // wait broken off by a signal is repeated.
    int status = 0;
    while (::waitpid(starter, &status, 0) < 0 && errno == EINTR) {}
    ASSERT_TRUE(program);
    // Not fatal, so that the kill below still clears the program away if it survived.
    EXPECT_TRUE(endsSoon(*program));
    ::kill(*program, SIGKILL);
}

} // namespace
} // namespace ostrel

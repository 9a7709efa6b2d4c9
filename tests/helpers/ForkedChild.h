#pragma once

// A child process forked by a test: it runs a function, reports one byte through a pipe when the
// function says it is ready, and then waits to be killed. It dies with the test.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <fstream>
#include <functional>
#include <string>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrel::test {

class ForkedChild {
public:
    // `setUp` runs in the child and answers the byte to report (for example 1 for success).
    explicit ForkedChild(const std::function<char()>& setUp) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(1);
            const char report = setUp();
            if (::write(fds[1], &report, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(fds[1]);
        if (pid_ > 0) {
            pollfd fd{fds[0], POLLIN, 0};
            if (::poll(&fd, 1, 30'000) == 1 && ::read(fds[0], &report_, 1) == 1) ready_ = true;
        }
        ::close(fds[0]);
    }
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;
    ~ForkedChild() { kill(); }

    pid_t pid() const { return pid_; }
    bool ready() const { return ready_; }
    char report() const { return report_; }

    // Kills and reaps the child.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
    }

    // A child that holds SIGTERM back, so that a signal sent to it stays visible as pending.
    static ForkedChild blockingSigterm() {
        return ForkedChild([] {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGTERM);
            return static_cast<char>(::sigprocmask(SIG_BLOCK, &set, nullptr) == 0);
        });
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
    char report_ = 0;
};

// Whether SIGTERM waits to be delivered to the process (ShdPnd of its status). A status that can't be
// read fails the test.
inline bool sigtermPending(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("ShdPnd:")) return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1))) != 0;
    }
    ADD_FAILURE() << "no ShdPnd for " << pid;
    return false;
}

} // namespace ostrel::test

#include "document/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

extern char** environ;

namespace ostrel::ChildProcess {

namespace {

// Descriptors closed on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string name = program.string();
    argv.push_back(name.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int error = posix_spawn(&pid, name.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

// A descriptor that becomes readable when the child ends; -1 where the kernel has none.
int processDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// The exit status of the ended child, or -1 when a signal ended it or it could not be waited for.
int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

Result run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
           std::chrono::milliseconds limit, std::stop_token stop) {
    const pid_t pid = spawn(program, arguments);
    if (pid < 0) return {Ending::notStarted, -1};
    // The group bears the child's process id; killing it takes everything the child started.
    const auto killGroup = [pid] { ::kill(-pid, SIGKILL); };

    Descriptor exited{processDescriptor(pid)};
    Descriptor woken{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::stop_callback wake(stop, [fd = woken.fd] {
        const std::uint64_t one = 1;
        if (fd >= 0) [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
    });

    const auto deadline = std::chrono::steady_clock::now() + limit;
    Ending ending = Ending::timedOut;
    for (;;) {
        if (stop.stop_requested()) {
            ending = Ending::stopped;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Without a process descriptor (an old kernel) the child is looked at every 50 ms.
        const int wait = exited.fd >= 0 ? static_cast<int>(std::min<std::int64_t>(left.count(), 1000)) :
                                          static_cast<int>(std::min<std::int64_t>(left.count(), 50));
        pollfd watched[2] = {{woken.fd, POLLIN, 0}, {exited.fd, POLLIN, 0}};
        const int ready = ::poll(watched, exited.fd >= 0 ? 2 : 1, wait);
        if (ready < 0 && errno != EINTR) break;
        if (exited.fd >= 0 && ready > 0 && (watched[1].revents & POLLIN)) {
            const int status = reap(pid);
            killGroup();
            return {Ending::exited, status};
        }
        if (exited.fd < 0) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                killGroup();
                return {Ending::exited, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
            }
        }
    }
    killGroup();
    reap(pid);
    return {ending, -1};
}

} // namespace ostrel::ChildProcess

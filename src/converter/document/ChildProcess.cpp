#include "document/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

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

// What the child needs to start the program, made before the fork: between the fork and the exec
// of a process with threads, the child may not allocate.
struct Launch {
    std::string path;
    std::vector<std::string> strings;
    std::vector<char*> argv;
    std::vector<char*> envp;

    Launch(const std::filesystem::path& program, const std::vector<std::string>& arguments,
           const Environment& environment)
        : path(program.string()) {
        strings.push_back(path);
        strings.insert(strings.end(), arguments.begin(), arguments.end());
        const std::size_t variables = strings.size();
        for (char** variable = environ; variable && *variable; ++variable) {
            const std::string_view entry(*variable);
            const std::string_view name = entry.substr(0, entry.find('='));
            const bool replaced = std::any_of(environment.begin(), environment.end(),
                                              [&](const auto& given) { return given.first == name; });
            if (!replaced) strings.emplace_back(entry);
        }
        for (const auto& [name, value] : environment) strings.push_back(name + "=" + value);
        for (std::size_t i = 0; i < strings.size(); ++i) (i < variables ? argv : envp).push_back(strings[i].data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
    }
};

// Closes every descriptor from 3 on but `kept`.
void closeDescriptorsBut(int kept) {
#ifdef SYS_close_range
    const auto closeRange = [](unsigned first, unsigned last) {
        return first > last || ::syscall(SYS_close_range, first, last, 0u) == 0;
    };
    const auto split = static_cast<unsigned>(std::max(kept, 2));
    if (closeRange(3u, split - 1) && closeRange(split + 1, ~0u)) return;
#endif
    // Kernels before 5.9.
    rlimit files{};
    const long last = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                          ? static_cast<long>(std::min<rlim_t>(files.rlim_cur, 1 << 20))
                          : 65536;
    for (long fd = 3; fd < last; ++fd) {
        if (fd != kept) ::close(static_cast<int>(fd));
    }
}

// In the forked child: makes the process what the program expects and starts it; returns only when
// the program could not be started, with the reason.
int startInChild(const Launch& launch, pid_t parent, int report) {
    ::setpgid(0, 0);
    // The program ends with the thread that started it, should that go first.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) return ESRCH;
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number) ::sigaction(number, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) return errno;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::dup2(null, fd) < 0) return errno;
    }
    closeDescriptorsBut(report);
    ::execve(launch.path.c_str(), launch.argv.data(), launch.envp.data());
    return errno;
}

pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const Environment& environment) {
    const Launch launch(program, arguments, environment);
    // The child tells through this pipe why the program could not start; a successful exec closes it.
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        const int error = startInChild(launch, parent, report[1]);
        [[maybe_unused]] const auto written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return -1;
    }
    int error = 0;
    ssize_t n = 0;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == sizeof error) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return -1;
    }
    return pid;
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
           std::chrono::milliseconds limit, std::stop_token stop, const Environment& environment) {
    const pid_t pid = spawn(program, arguments, environment);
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

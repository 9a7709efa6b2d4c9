/*
 * Creates a swap file for a test, turns it on, and takes it away again. The constructor writes the
 * file, formats it, starts a guard process and only then enables it; each failure goes through
 * fail(), which records the reason and cleans up through remove(). The guard does the same cleanup
 * if the test process ends without it. The file name carries the id of its test process, from
 * which removeLeftovers() tells abandoned files from those in use. Whether swap is on is decided
 * by the kernel's list in /proc/swaps.
 */
#include "TemporarySwap.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view filePrefix = "ostrel-swap-";

// Looks in fixed folders because the sbin ones are often not in PATH. Returns an empty string when
// the tool is in none of them.
std::string toolPath(const std::string& name) {
    for (const char* folder : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
        const std::string path = std::string(folder) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// The swap areas the kernel uses now.
std::vector<std::string> enabledSwapFiles() {
    std::vector<std::string> files;
    std::ifstream swaps("/proc/swaps");
    std::string line;
    std::getline(swaps, line); // the heading
    while (std::getline(swaps, line)) {
        const auto end = line.find_first_of(" \t");
        files.push_back(line.substr(0, end));
    }
    return files;
}

// Compares paths as text, so the file must be given as the kernel lists it, by its absolute path.
bool isEnabled(const fs::path& file) {
    for (const auto& enabled : enabledSwapFiles()) {
        if (enabled == file.string()) return true;
    }
    return false;
}

// The guard: a process of its own session, no longer a child of the test, that waits for the test
// process to end and then turns the swap file off and deletes it. It uses only calls that are safe
// after fork() in a process with threads; everything it needs is prepared before.
void startGuard(const std::string& swapoff, const fs::path& file) {
    const pid_t test = ::getpid();
    const std::string path = file.string();
    char* const argv[] = {const_cast<char*>(swapoff.c_str()), const_cast<char*>(path.c_str()), nullptr};
    const pid_t first = ::fork();
    if (first < 0) return;
    // The test waits only for the first child, which exits at once, so no zombie is left and the
    // guard runs on without a parent to collect it.
    if (first > 0) {
        int status = 0;
        while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {}
        return;
    }
    ::setsid();
    if (::fork() != 0) ::_exit(0); // the guard is the grandchild, adopted once its parent exits
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    // Inherited descriptors are closed so that the guard does not hold open a pipe whose reader
    // waits for the test's output to end.
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != null) ::close(fd);
    }
    // A pidfd becomes readable when its process ends and cannot come to mean a later process with
    // the same id. If the test is already gone, opening it fails, and the loop below stops at the
    // first ESRCH.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, test, 0));
    if (pidfd >= 0) {
        pollfd wait{pidfd, POLLIN, 0};
        while (::poll(&wait, 1, -1) < 0 && errno == EINTR) {}
    } else {
        while (::kill(test, 0) == 0 || errno != ESRCH) ::sleep(1);
    }
    // execv replaces the process that calls it, so swapoff runs in a child and the guard stays to
    // delete the file afterwards.
    const pid_t off = ::fork();
    if (off == 0) {
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    if (off > 0) {
        while (::waitpid(off, &status, 0) < 0 && errno == EINTR) {}
    }
    ::unlink(argv[1]);
    ::_exit(0);
}

bool writeZeros(const fs::path& file, std::size_t bytes, std::string& why) {
    // O_EXCL refuses a file that already exists, and mode 0600 keeps other users from reading
    // memory that is swapped into it.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot create " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    // The zeros are really written because a swap file must not have holes. Whole blocks of 1 MiB
    // are written, so a size in between is rounded up.
    const std::vector<char> zeros(1 << 20, 0);
    bool ok = true;
    for (std::size_t written = 0; ok && written < bytes; written += zeros.size()) {
        ok = ::write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size());
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok) why = "cannot write " + file.string() + ": " + std::strerror(errno);
    ::close(fd);
    return ok;
}

} // namespace

ToolResult runTool(const std::string& name, const std::vector<std::string>& arguments) {
    ToolResult result;
    const std::string path = toolPath(name);
    if (path.empty()) {
        result.output = name + " not found";
        return result;
    }
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both pipe ends out of the tool; only the copies made as its output and
    // error streams survive.
    if (::pipe2(out, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned == 0) {
        char buffer[4096];
        // Reads to the end before waiting, as a tool that fills the pipe would otherwise block for
        // ever. The end is reached only because the parent closed its own write end above.
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
            if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
            else if (errno != EINTR) break;
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        // posix_spawn returns the error number instead of setting errno.
        result.output = "cannot run " + path + ": " + std::strerror(spawned);
    }
    ::close(out[0]);
    return result;
}

void TemporarySwap::removeLeftovers() {
    for (const auto& enabled : enabledSwapFiles()) {
        const std::string name = fs::path(enabled).filename().string();
        if (!name.starts_with(filePrefix)) continue;
        const pid_t owner = static_cast<pid_t>(std::strtol(name.c_str() + filePrefix.size(), nullptr, 10));
        // Signal 0 only tests for existence. Any error but ESRCH, such as a refusal, still means
        // that the owner exists; a name without a valid id counts as abandoned.
        if (owner > 0 && (::kill(owner, 0) == 0 || errno != ESRCH)) continue; // its test still runs
        runTool("swapoff", {enabled});
        ::unlink(enabled.c_str());
    }
}

TemporarySwap::TemporarySwap(const fs::path& folder, std::size_t bytes)
    : file_(folder / (std::string(filePrefix) + std::to_string(::getpid()))) {
    const std::string swapoff = toolPath("swapoff");
    if (swapoff.empty() || toolPath("mkswap").empty() || toolPath("swapon").empty()) {
        fail("mkswap, swapon or swapoff is missing");
        return;
    }
    std::string why;
    if (!writeZeros(file_, bytes, why)) {
        fail(why);
        return;
    }
    if (const auto made = runTool("mkswap", {file_.string()}); made.status != 0) {
        fail("mkswap failed: " + made.output);
        return;
    }
    // Started before swapon, so that there is no moment at which the swap is on and nothing would
    // turn it off if the test died.
    startGuard(swapoff, file_);
    if (const auto on = runTool("swapon", {file_.string()}); on.status != 0) {
        fail("swapon refused: " + on.output);
        return;
    }
    active_ = isEnabled(file_);
    if (!active_) fail("swapon reported success, but the file is not among the swap areas");
}

void TemporarySwap::fail(std::string why) {
    failure_ = std::move(why);
    remove();
}

// May be called again, as the destructor does after an explicit call: swapoff is then skipped and
// the missing file ignored. The kernel's list is read anew after swapoff, and the file is deleted
// only once it is no longer in use.
bool TemporarySwap::remove() {
    if (isEnabled(file_)) runTool("swapoff", {file_.string()});
    const bool off = !isEnabled(file_);
    std::error_code ignored;
    if (off) fs::remove(file_, ignored);
    active_ = false;
    return off;
}

TemporarySwap::~TemporarySwap() { remove(); }

} // namespace ostrel::test

#include "conversion/WorkerProcess.h"

#include "base/ProgramSpawn.h"
#include "memory/ProcFiles.h"
#include "protocol/WireFormat.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace ostrel {

namespace {

// The descriptor the converter process finds its socket on.
constexpr int workerSocket = 3;
// How long a closed process has to end by itself before it is killed.
constexpr int closeGraceMs = 1000;
// The exit status by which the converter process says it went beyond its memory.
constexpr int memoryLimitStatus = 3;
// How many reads of what an ended process left in its socket are made at once: far more than a
// socket's buffer holds.
constexpr std::size_t drainTurns = 256;

// Whether the process `pid` is one of the session `session` and has not ended.
bool runsInSession(pid_t pid, pid_t session, std::span<char> buffer) {
    const auto stat = proc::readFile(AT_FDCWD, ("/proc/" + std::to_string(pid) + "/stat").c_str(), buffer);
    const auto parsed = stat ? proc::parseStat(stat->text) : std::nullopt;
    return parsed && parsed->session == session && !parsed->hasEnded();
}

// Kills every process of the session `session` but its leader: whatever the converter process
// started, in whatever process group, with whatever that started in turn, also once the process
// itself has ended (until it is reaped, its id stays the session's, so no other session can have it).
// A process is signalled through a process descriptor once that shows it in the session, so an id
// taken meanwhile by another process is left alone. A few passes catch what forked during one.
void killSessionMembers(pid_t session) {
    std::array<char, 1024> buffer{};
    for (int pass = 0; pass < 4; ++pass) {
        bool found = false;
        DIR* processes = ::opendir("/proc");
        if (!processes) return;
        while (const dirent* entry = ::readdir(processes)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            if (number <= 0 || *end != '\0' || number == session) continue;
            const auto pid = static_cast<pid_t>(number);
            if (!runsInSession(pid, session, buffer)) continue;
            found = true;
            const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
            if (descriptor >= 0) {
                if (runsInSession(pid, session, buffer)) ::syscall(SYS_pidfd_send_signal, descriptor, SIGKILL, nullptr, 0);
                ::close(descriptor);
            } else if (errno != ESRCH) {
                // Kernels without process descriptors.
                ::kill(pid, SIGKILL);
            }
        }
        ::closedir(processes);
        if (!found) return;
    }
}

std::string describeStatus(int status) {
    if (WIFSIGNALED(status)) {
        const int number = WTERMSIG(status);
        const char* name = ::sigabbrev_np(number);
        return std::string("ended by signal ") + (name ? std::string("SIG") + name : std::to_string(number));
    }
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

} // namespace

WorkerProcess::WorkerProcess(const std::filesystem::path& program, Limits limits, ReplyHandler onReply,
                             EndHandler onEnd, QObject* parent)
    : QObject(parent), onReply_(std::move(onReply)), onEnd_(std::move(onEnd)), programName_(program.filename().string()) {
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        const int error = errno;
        failToStart(ConverterUnavailable::Reason::failed, std::string("no socket: ") + std::strerror(error),
                    std::system_category().message(error));
        return;
    }
    socket_ = ends[0];
    int child = ends[1];
    // dup2 onto itself would keep close-on-exec.
    if (child == workerSocket) {
        child = ::fcntl(ends[1], F_DUPFD_CLOEXEC, workerSocket + 1);
        ::close(ends[1]);
    }
    ::fcntl(socket_, F_SETFL, ::fcntl(socket_, F_GETFL) | O_NONBLOCK);

    const std::string name = program.string();
    // A session of its own: whatever it starts stays in it, in whatever process group, so that all of
    // it can be found and ended with it. Standard error stays ours.
    const ProgramSpawn::Started started = ProgramSpawn::start(
        {name, "--memory-bytes", std::to_string(limits.memoryBytes), "--cpu-seconds", std::to_string(limits.cpuSeconds),
         "--picture-ms", std::to_string(limits.pictureTime.count())},
        {ProgramSpawn::devNull, ProgramSpawn::devNull, STDERR_FILENO, child}, true);
    static_assert(workerSocket == 3, "the socket is the fourth descriptor given");
    pid_ = started.pid;
    const int error = started.error;
    ::close(child);
    if (error != 0) {
        using Reason = ConverterUnavailable::Reason;
        const Reason reason = error == ENOENT                     ? Reason::missing
                              : error == EACCES || error == EPERM ? Reason::notPermitted
                                                                  : Reason::failed;
        failToStart(reason, name + ": " + std::strerror(error), std::system_category().message(error));
        return;
    }

    readable_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
    connect(readable_, &QSocketNotifier::activated, this, [this] { readSome(); });
    writable_ = new QSocketNotifier(socket_, QSocketNotifier::Write, this);
    writable_->setEnabled(false);
    connect(writable_, &QSocketNotifier::activated, this, &WorkerProcess::writeQueued);
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd_ >= 0) {
        exited_ = new QSocketNotifier(pidfd_, QSocketNotifier::Read, this);
        connect(exited_, &QSocketNotifier::activated, this, &WorkerProcess::reap);
    } else {
        // Without process descriptors (kernels before 5.3), the end is looked for now and then.
        reaper_ = new QTimer(this);
        connect(reaper_, &QTimer::timeout, this, &WorkerProcess::reap);
        reaper_->start(100);
    }
    QTimer::singleShot(limits.startTime, this, [this, startTime = limits.startTime] {
        if (!ready_) {
            failToStart(ConverterUnavailable::Reason::silent,
                        "said nothing within " + std::to_string(startTime.count()) + " ms");
        }
    });
}

WorkerProcess::~WorkerProcess() {
    if (pid_ > 0 && !ended_) {
        killTree();
        // A killed process is gone at once unless the kernel holds it in a system call; the program
        // does not wait for that.
        for (int attempt = 0; attempt < 40; ++attempt) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) != 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (socket_ >= 0) ::close(socket_);
    if (pidfd_ >= 0) ::close(pidfd_);
}

void WorkerProcess::send(const WorkerRequest& request) {
    if (ended_ || socket_ < 0) return;
    expected_.asked(request);
    const Bytes framed = FrameReader::frame(encodeRequest(request));
    outgoing_.insert(outgoing_.end(), framed.begin(), framed.end());
    writeQueued();
}

void WorkerProcess::writeQueued() {
    while (written_ < outgoing_.size() && socket_ >= 0) {
        const ssize_t n =
            ::send(socket_, outgoing_.data() + written_, outgoing_.size() - written_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            written_ += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            writable_->setEnabled(true);
            return;
        } else {
            // The process has closed its end: its end is reported when it is reaped.
            outgoing_.clear();
            written_ = 0;
            writable_->setEnabled(false);
            return;
        }
    }
    outgoing_.clear();
    written_ = 0;
    if (writable_) writable_->setEnabled(false);
}

bool WorkerProcess::readSome() {
    if (socket_ < 0 || ended_) return false;
    std::array<std::uint8_t, bytesPerTurn> buffer{};
    ssize_t n = 0;
    do {
        n = ::recv(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (n <= 0) {
        // Its end of the socket is closed: it is ending, or has ended.
        readable_->setEnabled(false);
        if (!pending_) {
            QTimer::singleShot(closeGraceMs, this, [this] {
                if (!ended_) killTree();
            });
        }
        return false;
    }
    const QPointer<WorkerProcess> self(this);
    // The newest progress report read and not yet told.
    std::optional<WorkerReply> progress;
    const auto tell = [&](WorkerReply reply) {
        onReply_(std::move(reply));
        return self && !ended_;
    };
    try {
        frames_.append(std::span(buffer.data(), static_cast<std::size_t>(n)));
        while (auto frame = frames_.next()) {
            WorkerReply reply = decodeReply(*frame, [this](std::uint64_t id) { return expected_.limits(id); });
            if (const auto* hello = std::get_if<WorkerReply::Ready>(&reply.body)) {
                if (hello->version != workerProtocolVersion) {
                    failToStart(ConverterUnavailable::Reason::otherVersion,
                                "speaks protocol version " + std::to_string(hello->version));
                    return false;
                }
                ready_ = true;
                continue;
            }
            if (!ready_) throw WireError("a reply before it said it was ready");
            if (!expected_.admit(reply)) continue;
            const bool isProgress = std::holds_alternative<WorkerReply::Progress>(reply.body);
            if (progress && (!isProgress || progress->id != reply.id)) {
                WorkerReply held = std::move(*progress);
                progress.reset();
                if (!tell(std::move(held))) return false;
            }
            if (isProgress) {
                progress = std::move(reply);
            } else if (!tell(std::move(reply))) {
                return false;
            }
        }
    } catch (const WireError& error) {
        if (ready_) {
            fail(End{End::Cause::unreadable, error.what()});
        } else {
            failToStart(ConverterUnavailable::Reason::misspoke, error.what());
        }
        return false;
    }
    if (progress && !tell(std::move(*progress))) return false;
    return true;
}

void WorkerProcess::reap() {
    if (ended_ || pid_ <= 0) return;
    // Looked at without reaping it, so that what it left running can still be found by its session.
    siginfo_t exited{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &exited, WEXITED | WNOHANG | WNOWAIT) == 0 && exited.si_pid == 0) {
        return;
    }
    killSessionMembers(pid_);
    int status = 0;
    const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
    if (reaped == 0) return;
    // What it said before it ended still counts: the last outcome is often written just before. The
    // socket holds no more than its buffer once the process is gone, unless a program it left behind
    // goes on writing: that is not waited for.
    const QPointer<WorkerProcess> self(this);
    if (!pending_) {
        for (std::size_t turn = 0; turn < drainTurns && readSome(); ++turn) {
        }
    }
    if (!self || ended_) return;

    End end{End::Cause::exited, reaped < 0 ? std::string("could not be waited for") : describeStatus(status)};
    if (pending_) {
        end.cause = pending_->cause;
        if (!pending_->detail.empty()) end.detail = pending_->detail;
        end.unavailable = pending_->unavailable;
    } else if (reaped > 0 && WIFSIGNALED(status)) {
        end.cause = WTERMSIG(status) == SIGXCPU ? End::Cause::cpuLimit : End::Cause::crashed;
    } else if (reaped > 0 && WIFEXITED(status) && WEXITSTATUS(status) == memoryLimitStatus) {
        end.cause = End::Cause::memoryLimit;
    } else if (reaped > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        end.cause = End::Cause::crashed;
    }
    if (!ready_ && end.cause != End::Cause::stopped) {
        end.cause = End::Cause::couldNotStart;
        if (!end.unavailable) end.unavailable = ConverterUnavailable{ConverterUnavailable::Reason::endedAtStart, programName_, {}};
    }
    endWith(std::move(end));
}

void WorkerProcess::fail(End end) {
    if (ended_) return;
    if (pid_ <= 0) {
        // Nothing to reap: the end is told from the event loop, never within the constructor.
        ended_ = true;
        QTimer::singleShot(0, this, [this, end = std::move(end)] {
            if (onEnd_) onEnd_(end);
        });
        return;
    }
    if (!pending_) pending_ = std::move(end);
    killTree();
}

void WorkerProcess::failToStart(ConverterUnavailable::Reason reason, std::string detail, std::string systemText) {
    fail(End{End::Cause::couldNotStart, std::move(detail), ConverterUnavailable{reason, programName_, std::move(systemText)}});
}

void WorkerProcess::kill() { fail(End{End::Cause::stopped, {}}); }

void WorkerProcess::close() {
    if (ended_ || pid_ <= 0) return;
    if (!pending_) pending_ = End{End::Cause::stopped, {}};
    ::shutdown(socket_, SHUT_RDWR);
    QTimer::singleShot(closeGraceMs, this, [this] {
        if (!ended_) killTree();
    });
}

void WorkerProcess::killTree() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // LibreOffice, for one, runs in a process group of its own within the session.
    killSessionMembers(pid_);
}

void WorkerProcess::endWith(End end) {
    ended_ = true;
    for (QSocketNotifier* notifier : {readable_, writable_, exited_}) {
        if (notifier) notifier->setEnabled(false);
    }
    if (reaper_) reaper_->stop();
    if (onEnd_) onEnd_(end);
}

} // namespace ostrel

#include "PictureProcess.h"

#include "WorkerPictures.h"
#include "base/ProgramSpawn.h"
#include "protocol/FrameReader.h"
#include "protocol/SendAll.h"
#include "protocol/WireFormat.h"
#include "protocol/WorkerMessages.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <utility>

namespace ostrel::PictureProcess {

namespace {

// The request's number between the two processes; there is one request.
constexpr std::uint64_t requestId = 1;

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Starts the drawing process with `end` as its standard input and output; -1 when it cannot start.
// It stays in this process's group, so that whoever ends this process's group ends it too.
pid_t start(const Options& options, int end) {
    return ProgramSpawn::start({options.program.string(), "--picture", "--memory-bytes", std::to_string(options.memoryBytes)},
                               {end, end, STDERR_FILENO}, false)
        .pid;
}

// The picture in the process's reply, when it is one that answers the request.
std::optional<RGBAImage> pictureIn(const Bytes& frame, int maxPixels) {
    try {
        WorkerReply reply = decodeReply(frame);
        auto* answer = std::get_if<WorkerReply::Thumbnail>(&reply.body);
        if (reply.id != requestId || !answer || !answer->picture) return std::nullopt;
        const RGBAImage& picture = *answer->picture;
        if (picture.width > maxPixels || picture.height > maxPixels) return std::nullopt;
        return std::move(answer->picture);
    } catch (const WireError&) {
        return std::nullopt;
    }
}

// Reads the process's reply until it is whole, the process ends, `deadline` passes or `woken` is
// written to.
std::optional<Bytes> awaitReply(int socket, int woken, std::chrono::steady_clock::time_point deadline,
                                int maxPixels) {
    // The largest reply a picture of that size makes, with room for its fields.
    FrameReader frames(static_cast<std::size_t>(maxPixels) * static_cast<std::size_t>(maxPixels) * 4 + 1024);
    std::array<std::uint8_t, 65536> buffer{};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd watched[2] = {{socket, POLLIN, 0}, {woken, POLLIN, 0}};
        const int ready = ::poll(watched, 2, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
        if (ready < 0 && errno != EINTR) return std::nullopt;
        if (ready <= 0) continue;
        if (watched[1].revents != 0) return std::nullopt;
        const ssize_t n = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        try {
            frames.append(std::span(buffer.data(), static_cast<std::size_t>(n)));
            if (auto frame = frames.next()) return frame;
        } catch (const WireError&) {
            return std::nullopt;
        }
    }
}

} // namespace

std::optional<RGBAImage> draw(const Options& options, const InputFile& file, int maxPixels, std::stop_token stop) {
    if (maxPixels <= 0 || maxPixels > maxThumbnailPixels || stop.stop_requested()) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
    Descriptor socket{ends[0]};
    Descriptor childEnd{ends[1]};
    Descriptor woken{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    if (woken.fd < 0) return std::nullopt;
    const std::stop_callback wake(stop, [fd = woken.fd] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
    });

    const pid_t pid = start(options, childEnd.fd);
    ::close(std::exchange(childEnd.fd, -1));
    if (pid < 0) return std::nullopt;
    std::optional<Bytes> reply;
    if (sendAll(socket.fd, FrameReader::frame(encodeRequest({requestId, WorkerRequest::Thumbnail{file, maxPixels}})))) {
        reply = awaitReply(socket.fd, woken.fd, deadline, maxPixels);
    }
    // Whether it answered, ran out of time or was no longer wanted, it has nothing more to do.
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!reply || stop.stop_requested()) return std::nullopt;
    return pictureIn(*reply, maxPixels);
}

int serve(int input, int output) {
    FrameReader frames;
    std::array<std::uint8_t, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(input, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 2;
        try {
            frames.append(std::span(buffer.data(), static_cast<std::size_t>(n)));
            const auto frame = frames.next();
            if (!frame) continue;
            const WorkerRequest request = decodeRequest(*frame);
            const auto* asked = std::get_if<WorkerRequest::Thumbnail>(&request.body);
            if (!asked) return 2;
            const WorkerReply reply{request.id, WorkerReply::Thumbnail{WorkerPictures::picture(asked->file, asked->maxPixels)}};
            return sendAll(output, FrameReader::frame(encodeReply(reply))) ? 0 : 2;
        } catch (const WireError&) {
            return 2;
        }
    }
}

} // namespace ostrel::PictureProcess

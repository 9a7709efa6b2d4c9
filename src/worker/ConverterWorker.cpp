/*
 * Takes framed requests off one socket on the calling thread and works on each in a detached
 * thread that replies over the same socket. A request goes from serve to start, which files a stop
 * source under its id, then to answer, which passes replies to say, and last to finished, which
 * drops the entry. running_ guards the stop sources and writing_ the socket; no method holds both.
 * The threads use this object through a plain pointer, so it has to stay alive until the process
 * ends.
 */
#include "ConverterWorker.h"

#include "WorkerLimits.h"
#include "base/Overloaded.h"
#include "protocol/FrameReader.h"
#include "protocol/SendAll.h"
#include "protocol/WireFormat.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>
#include <utility>

namespace ostrel {

ConverterWorker::ConverterWorker(int socket, const ConverterRegistry& registry, int cpuSeconds,
                                 PictureProcess::Options pictures)
    : socket_(socket), registry_(registry), cpuSeconds_(cpuSeconds), pictures_(std::move(pictures)) {}

void ConverterWorker::serve() {
    say(WorkerReply{0, WorkerReply::Ready{}});
    FrameReader frames;
    std::array<std::uint8_t, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::recv(socket_, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        try {
            // The stream has no message borders: one recv may bring several requests or part of
            // one, so whole frames are drained here and an unfinished rest waits for the next
            // recv.
            frames.append(std::span(buffer.data(), static_cast<std::size_t>(n)));
            while (auto frame = frames.next()) start(decodeRequest(*frame));
        } catch (const WireError&) {
            return;
        }
    }
}

void ConverterWorker::start(WorkerRequest request) {
    std::stop_token stop;
    {
        const std::lock_guard lock(running_);
        // A cancel is handled on the reading thread and gets no thread or reply; for an id that
        // has already finished it finds nothing and is dropped.
        if (std::holds_alternative<WorkerRequest::Cancel>(request.body)) {
            if (const auto found = requests_.find(request.id); found != requests_.end()) found->second.request_stop();
            return;
        }
        // Filed before the thread exists, so a cancel read right after this request finds its stop
        // source.
        stop = requests_[request.id].get_token();
    }
    WorkerLimits::allowProcessorTime(cpuSeconds_);
    std::thread([this, id = request.id, stop, body = std::move(request.body)]() mutable {
        answer(id, stop, std::move(body));
        finished(id);
    }).detach();
}

void ConverterWorker::answer(std::uint64_t id, std::stop_token stop, WorkerRequest::Body body) {
    // A search or a picture that was cancelled is not answered; a run always is.
    const auto unlessStopped = [&](auto&& reply) {
        // The reply is already made when this is checked, so a cancel cuts the work short only
        // where the token was passed down.
        if (!stop.stop_requested()) say(WorkerReply{id, std::forward<decltype(reply)>(reply)});
    };
    std::visit(Overloaded{
                   [&](const WorkerRequest::Select& select) {
                       unlessStopped(WorkerReply::Selection{InputSelection(select.paths)});
                   },
                   [&](const WorkerRequest::Offers& offers) {
                       unlessStopped(WorkerReply::Offers{registry_.offers(offers.files, stop)});
                   },
                   [&](const WorkerRequest::Thumbnail& thumbnail) {
                       // Drawn in a process that is ended when the picture is no longer wanted or
                       // takes too long.
                       unlessStopped(WorkerReply::Thumbnail{
                           PictureProcess::draw(pictures_, thumbnail.file, thumbnail.maxPixels, stop)});
                   },
                   [&](const WorkerRequest::Run& run) {
                       ConversionOutcome outcome = registry_.run(
                           run.conversion, run.files, run.settings,
                           [this, id](double done, int total) { say(WorkerReply{id, WorkerReply::Progress{done, total}}); },
                           stop);
                       say(WorkerReply{id, WorkerReply::Outcome{std::move(outcome)}});
                   },
                   [](const WorkerRequest::Cancel&) {},
               },
               body);
}

void ConverterWorker::say(const WorkerReply& reply) {
    // Framed before the lock is taken, so that encoding a large picture holds nobody up; the lock
    // then spans the whole send, as frames mixed in the stream could not be told apart.
    const Bytes framed = FrameReader::frame(encodeReply(reply));
    const std::lock_guard lock(writing_);
    // The tray has gone, or closed the socket.
    if (!sendAll(socket_, framed)) ::_exit(0);
}

void ConverterWorker::finished(std::uint64_t id) {
    const std::lock_guard lock(running_);
    requests_.erase(id);
}

} // namespace ostrel

// The converter process's side of the socket, over a socket pair in this process, with a converter
// whose search waits to be stopped.
#include "ConverterWorker.h"

#include "protocol/FrameReader.h"
#include "protocol/WorkerMessages.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// An image converter whose search runs until it is asked to stop, or a minute has passed.
class WaitingSearch final : public FileConverter {
public:
    const InputKindSet& accepts() const override { return acceptedKinds(ConverterSlot::image); }
    std::vector<ConversionOffer> offers(const std::vector<InputFile>&, std::stop_token stop) const override {
        started = true;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        stopped = stop.stop_requested();
        finished = true;
        return {};
    }
    bool handles(const Conversion& conversion) const override { return slotHandling(conversion) == ConverterSlot::image; }
    ConversionOutcome run(const Conversion&, const std::vector<InputFile>&, const ConversionSettings&,
                          const ProgressCallback&, std::stop_token) const override {
        return {};
    }

    mutable std::atomic<bool> started = false;
    mutable std::atomic<bool> stopped = false;
    mutable std::atomic<bool> finished = false;
};

bool waitFor(const std::atomic<bool>& flag, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!flag && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    return flag;
}

void send(int socket, const WorkerRequest& request) {
    const Bytes framed = FrameReader::frame(encodeRequest(request));
    ASSERT_EQ(::send(socket, framed.data(), framed.size(), MSG_NOSIGNAL), static_cast<ssize_t>(framed.size()));
}

// The next reply, waiting up to 30 s.
std::optional<WorkerReply> receive(int socket, FrameReader& frames) {
    std::array<std::uint8_t, 4096> buffer{};
    for (;;) {
        if (auto frame = frames.next()) return decodeReply(*frame);
        pollfd readable{socket, POLLIN, 0};
        if (::poll(&readable, 1, 30'000) != 1) return std::nullopt;
        const ssize_t n = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (n <= 0) return std::nullopt;
        frames.append(std::span(buffer.data(), static_cast<std::size_t>(n)));
    }
}

TEST(ConverterWorkerTest, CancelStopsASearchUnderWay) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    // The answering threads are detached and may outlive the test: what they use lives as long as the
    // program, and this end of the socket stays open, so a late answer has somewhere to go.
    static const auto search = std::make_shared<WaitingSearch>();
    static const ConverterRegistry registry = [] {
        ConverterRegistry::Table table{};
        table[index(ConverterSlot::image)] = search;
        return ConverterRegistry(table);
    }();
    static ConverterWorker worker(ends[1], registry, 0, PictureProcess::Options{});
    std::thread serving([] { worker.serve(); });

    FrameReader frames;
    const auto ready = receive(ends[0], frames);
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->body, WorkerReply::Body{WorkerReply::Ready{}});
    send(ends[0], WorkerRequest{7, WorkerRequest::Offers{{InputFile{"/p/a.png", InputKind::image, "public.png"}}}});
    ASSERT_TRUE(waitFor(search->started, 30s));
    EXPECT_FALSE(search->finished);

    send(ends[0], WorkerRequest{7, WorkerRequest::Cancel{}});
    EXPECT_TRUE(waitFor(search->finished, 30s));
    EXPECT_TRUE(search->stopped) << "the search ended because it was stopped";

    // The tray is done: the worker stops reading.
    ::shutdown(ends[0], SHUT_WR);
    serving.join();
}

} // namespace
} // namespace ostrel

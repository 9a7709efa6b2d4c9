// A converter process that speaks the protocol but says what one taken over by a hostile file might:
// the tray's tests start it in place of ostrel-convert. It greets as the real one does, then answers
// the requests it is sent as its play says:
//
//   flood COUNT          a run: progress reports 1, 2 … COUNT, as fast as the socket takes them,
//                        then nothing until it is ended
//   flood-answer COUNT   the same, then an outcome that saves nothing, and it exits at once
//   offers COUNT         an offer search: COUNT offers, the converter's conversions in turn
//   selection COUNT      a selection: COUNT files, each the first path asked about, as an image
//   saved NAME…          a run: an outcome that saves these files, each name joined to the folder
//                        of the run's first file unless it is a whole path
//   saved-many COUNT     a run: an outcome that saves "<base> (1).png" … in the first file's folder
//   pages COUNT          a run: an outcome that saves "<base>/<base> 1.png" … in that folder
//   ignores-cancel       a run: one progress report, then nothing, whatever it is asked
//   leaves-a-process FILE  at once, a process in a process group of its own whose parent has ended,
//                        as LibreOffice's soffice.bin is once its launcher is gone, its id written
//                        to FILE; a selection makes this process exit by itself
//   dies-partway FILE    a run: its files' names as a line of FILE; the first run reports 1.5 of its
//                        files done and the process kills itself, later ones save nothing
//
// Any other request goes unanswered. The arguments the tray adds (its limits) are not read.
#include "protocol/FrameReader.h"
#include "protocol/SendAll.h"
#include "protocol/WireFormat.h"
#include "protocol/WorkerMessages.h"
#include "vocabulary/FileNames.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace ostrel {
namespace {

constexpr int workerSocket = 3;

void sendOrExit(const Bytes& bytes) {
    // The tray has gone or ended this process's socket.
    if (!sendAll(workerSocket, bytes)) std::exit(0);
}

void say(const WorkerReply& reply) { sendOrExit(FrameReader::frame(encodeReply(reply))); }

// Progress reports 1 … count for `id`, written in blocks of one frame copied over and over with its
// count changed in place, so that the socket is always fuller than the tray can read in one go.
void flood(std::uint64_t id, long count) {
    const Bytes frame = FrameReader::frame(encodeReply(WorkerReply{id, WorkerReply::Progress{0, 1}}));
    // The report's `done`, after the length, the type and the number.
    constexpr std::size_t doneAt = 4 + 1 + 8;
    const std::size_t perBlock = 65536 / frame.size();
    Bytes block(frame.size() * perBlock);
    for (long done = 1; done <= count;) {
        std::size_t frames = 0;
        for (; frames < perBlock && done <= count; ++frames, ++done) {
            std::uint8_t* at = block.data() + frames * frame.size();
            std::memcpy(at, frame.data(), frame.size());
            const double value = static_cast<double>(done);
            std::memcpy(at + doneAt, &value, sizeof value);
        }
        block.resize(frames * frame.size());
        sendOrExit(block);
        block.resize(frame.size() * perBlock);
    }
}

// A process in a group of its own that outlives its parent, its id written to `file`.
void leaveAProcess(const std::string& file) {
    if (::fork() != 0) return;
    ::setpgid(0, 0);
    const pid_t left = ::fork();
    if (left == 0) {
        for (;;) ::pause();
    }
    std::ofstream(file + ".part") << left << "\n";
    std::filesystem::rename(file + ".part", file);
    std::_Exit(0);
}

std::filesystem::path folderOf(const WorkerRequest::Run& run) {
    const std::filesystem::path parent = run.files.front().url.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

class Play {
public:
    Play(int argc, char** argv) {
        for (int i = 1; i < argc && std::string(argv[i]) != "--memory-bytes"; ++i) words_.emplace_back(argv[i]);
        if (words_.empty()) std::exit(2);
    }

    // What the play does as soon as the process has said it is ready.
    void begin() {
        if (words_.front() == "leaves-a-process" && words_.size() > 1) leaveAProcess(words_[1]);
    }

    void answer(const WorkerRequest& request) {
        const std::string& play = words_.front();
        if (play == "leaves-a-process" && std::holds_alternative<WorkerRequest::Select>(request.body)) std::_Exit(0);
        if (const auto* run = std::get_if<WorkerRequest::Run>(&request.body); run && !run->files.empty()) {
            const int total = static_cast<int>(run->files.size());
            if (play == "ignores-cancel") say(WorkerReply{request.id, WorkerReply::Progress{0, total}});
            if (play == "dies-partway" && words_.size() > 1) {
                const bool first = !std::filesystem::exists(words_[1]);
                {
                    std::ofstream record(words_[1], std::ios::app);
                    for (const InputFile& input : run->files) record << lastPathComponent(input.url) << " ";
                    record << "\n";
                }
                if (first) {
                    say(WorkerReply{request.id, WorkerReply::Progress{1.5, total}});
                    ::kill(::getpid(), SIGKILL);
                }
                say(WorkerReply{request.id, WorkerReply::Outcome{}});
            }
            if (play == "flood" || play == "flood-answer") {
                flood(request.id, count());
                if (play == "flood") return;
                say(WorkerReply{request.id, WorkerReply::Outcome{}});
                // At once, without the checks a sanitizer makes at exit, while the socket still
                // holds what the tray has not read.
                std::_Exit(0);
            }
            if (play == "saved" || play == "saved-many" || play == "pages") say(WorkerReply{request.id, outcome(*run)});
        } else if (std::holds_alternative<WorkerRequest::Offers>(request.body) && play == "offers") {
            WorkerReply::Offers offers;
            const auto& conversions = everyConversion();
            for (long i = 0; i < count(); ++i) {
                offers.offers.emplace_back(conversions[static_cast<std::size_t>(i) % conversions.size()], OfferGroup::to,
                                           "Offer " + std::to_string(i));
            }
            say(WorkerReply{request.id, std::move(offers)});
        } else if (const auto* select = std::get_if<WorkerRequest::Select>(&request.body);
                   select && !select->paths.empty() && play == "selection") {
            InputSelection selection;
            selection.files.assign(static_cast<std::size_t>(count()),
                                   InputFile{select->paths.front(), InputKind::image, "public.png"});
            say(WorkerReply{request.id, WorkerReply::Selection{std::move(selection)}});
        }
    }

private:
    long count() const { return words_.size() > 1 ? std::atol(words_[1].c_str()) : 0; }

    WorkerReply::Outcome outcome(const WorkerRequest::Run& run) const {
        const std::filesystem::path folder = folderOf(run);
        const std::string base = run.files.front().baseName();
        ConversionOutcome outcome;
        if (words_.front() == "saved") {
            for (std::size_t i = 1; i < words_.size(); ++i) outcome.saved.push_back(folder / words_[i]);
        } else if (words_.front() == "saved-many") {
            for (long i = 1; i <= count(); ++i) outcome.saved.push_back(folder / (base + " (" + std::to_string(i) + ").png"));
        } else {
            for (long i = 1; i <= count(); ++i) outcome.saved.push_back(folder / base / (base + " " + std::to_string(i) + ".png"));
        }
        return WorkerReply::Outcome{std::move(outcome)};
    }

    std::vector<std::string> words_;
};

} // namespace
} // namespace ostrel

int main(int argc, char** argv) {
    using namespace ostrel;
    Play play(argc, argv);
    say(WorkerReply{0, WorkerReply::Ready{}});
    play.begin();
    FrameReader frames;
    std::array<std::uint8_t, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::recv(workerSocket, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        try {
            frames.append(std::span(buffer.data(), static_cast<std::size_t>(n)));
            while (auto frame = frames.next()) play.answer(decodeRequest(*frame));
        } catch (const WireError&) {
            return 1;
        }
    }
}

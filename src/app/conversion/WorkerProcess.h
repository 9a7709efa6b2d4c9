#pragma once

#include "conversion/ConverterUnavailable.h"
#include "image/ThumbnailLimits.h"
#include "protocol/FrameReader.h"
#include "protocol/ReplyExpectations.h"
#include "protocol/WorkerMessages.h"

#include <QObject>

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;
class QTimer;

namespace ostrel {

// One converter process (ostrel-convert) and the socket to it: started with its limits in a session
// of its own, told requests, heard as its replies arrive, and watched until it ends. Whatever it
// started ends with it: its session is swept when it is ended and when it has ended by itself.
// Main thread only; everything arrives through the event loop.
//
// What the process says is read a piece at a time, at most `bytesPerTurn` bytes in a turn of the
// event loop, so a process that never stops talking still leaves the program its other work. Of the
// progress reports read in one turn only the newest of each run is told, before whatever follows it.
// A reply is told only when it answers a request within what the request could produce
// (ReplyExpectations); a process that says anything else is ended as unreadable.
class WorkerProcess final : public QObject {
    Q_OBJECT

public:
    // The most bytes read from the process in one turn of the event loop.
    static constexpr std::size_t bytesPerTurn = 64 * 1024;

    // What the process may use; it applies them to itself before it reads anything.
    struct Limits {
        std::int64_t memoryBytes = 0;  // address space, and resident memory
        int cpuSeconds = 0;            // processor time for each request
        // The time a picture of the converter panel may take before its drawing is ended: what a
        // thumbnail of the history may take.
        std::chrono::milliseconds pictureTime = thumbnailTimeLimit;
        // How long it has to say it is ready before it counts as one that could not start.
        std::chrono::milliseconds startTime{10'000};
    };

    // How the process ended.
    struct End {
        enum class Cause {
            couldNotStart,  // no process, or one that ended or misspoke before it was ready
            exited,         // it ended by itself
            crashed,        // a signal ended it
            memoryLimit,    // it went beyond its memory
            cpuLimit,       // it went beyond its processor time
            unreadable,     // it said something that is not the protocol; it was ended
            stopped,        // this side ended it
        };
        Cause cause;
        std::string detail;  // for the log: the signal, the status, what could not be read
        // Why it could not start, for the user; set with `couldNotStart`.
        std::optional<ConverterUnavailable> unavailable = {};
    };

    using ReplyHandler = std::function<void(WorkerReply reply)>;
    using EndHandler = std::function<void(const End& end)>;

    // Starts `program` with `limits`. Replies go to `onReply`; when the process has ended, and only
    // once, `onEnd` is called, after which nothing more arrives (also when it could not start: then
    // from the event loop). A process that has not said it is ready within the limits' `startTime`
    // could not start, and is ended. Either handler may destroy this object.
    WorkerProcess(const std::filesystem::path& program, Limits limits, ReplyHandler onReply, EndHandler onEnd,
                  QObject* parent = nullptr);
    // Ends the process at once, with any program it started; no handler is called.
    ~WorkerProcess() override;

    // Queues the request; sent as the socket takes it.
    void send(const WorkerRequest& request);

    // Ends the process at once (SIGKILL to it and to the programs it started); `onEnd` follows from
    // the event loop with `stopped`.
    void kill();

    // Closes the socket, which the process takes as the sign to end; it is killed if it has not
    // ended within a moment. `onEnd` follows with `exited` (or `stopped`).
    void close();

    pid_t pid() const { return pid_; }

private:
    // Reads at most `bytesPerTurn` bytes and tells the replies they complete. False when nothing more
    // is to be read now: no bytes are waiting, the stream has ended, or so has this process.
    bool readSome();
    void writeQueued();
    void reap();
    void fail(End end);
    void failToStart(ConverterUnavailable::Reason reason, std::string detail, std::string systemText = {});
    // SIGKILL to the process and to every other process of its session.
    void killTree();
    void endWith(End end);

    ReplyHandler onReply_;
    EndHandler onEnd_;
    std::string programName_;
    pid_t pid_ = -1;
    int socket_ = -1;
    int pidfd_ = -1;
    bool ready_ = false;
    bool ended_ = false;
    std::optional<End> pending_;  // what ended it, known before the process is reaped
    FrameReader frames_;
    ReplyExpectations expected_;
    Bytes outgoing_;
    std::size_t written_ = 0;
    QSocketNotifier* readable_ = nullptr;
    QSocketNotifier* writable_ = nullptr;
    QSocketNotifier* exited_ = nullptr;
    QTimer* reaper_ = nullptr;
};

} // namespace ostrel

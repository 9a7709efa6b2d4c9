#pragma once

#include "conversion/ConversionService.h"
#include "conversion/WorkerProcess.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace ostrel {

// The converter in a process of its own, ostrel-convert: started when work comes, under limits of
// memory and processor time, and ended when it has been idle for a moment, when a run is cancelled,
// and with this object. A file that crashes it or goes beyond a limit fails with the message of its
// kind and the run goes on with the next file in a new process; the tray program itself never loads
// the converter's libraries. Main thread only.
class WorkerConversionService final : public QObject, public ConversionService {
    Q_OBJECT

public:
    struct Options {
        std::filesystem::path program;  // ostrel-convert
        WorkerProcess::Limits limits;
        // How long an idle process is kept for the next request.
        std::chrono::milliseconds idleTime{10'000};
        // How long a cancelled run has to end by itself before its process is killed.
        std::chrono::milliseconds cancelGrace{50};
    };

    // The limits for this machine: half its memory (at least 2 GiB, at most 16 GiB) and an hour of
    // processor time for each request.
    static WorkerProcess::Limits machineLimits();

    explicit WorkerConversionService(Options options, QObject* parent = nullptr);
    // Ends the process at once.
    ~WorkerConversionService() override;

    ConversionTask select(std::vector<std::filesystem::path> paths, SelectionDone done, Unavailable unavailable) override;
    ConversionTask offers(std::vector<InputFile> files, OffersDone done, Unavailable unavailable) override;
    ConversionTask picture(const InputFile& file, int maxPixels, PictureDone done) override;
    ConversionTask run(const Conversion& conversion, std::vector<InputFile> files, const ConversionSettings& settings,
                       Progress progress, OutcomeDone done) override;

    // The program is ending: the process is killed at once, and nothing more is started or answered.
    void shutDown();

    // The converter process while one runs.
    std::optional<pid_t> workerPid() const;

private:
    class Request;
    class Answer;
    class Run;
    friend class Request;
    friend class Run;

    // Sends `body` for `request` under a new number, starting a process when none runs.
    void send(const std::shared_ptr<Request>& request, WorkerRequest::Body body);
    // Tells the process to stop the request; it still waits for its answer.
    void cancel(std::uint64_t id);
    // The request no longer waits: it is forgotten, and the process told to stop it.
    void forget(std::uint64_t id, bool tellWorker);
    // Kills the process; the requests still waiting hear of its end.
    void killWorker();
    void received(WorkerReply reply);
    void ended(const WorkerProcess::End& end);
    void updateIdleTimer();

    Options options_;
    std::unique_ptr<WorkerProcess> worker_;
    std::map<std::uint64_t, std::weak_ptr<Request>> waiting_;
    std::uint64_t lastId_ = 0;
    QTimer idle_;
    bool closed_ = false;
};

} // namespace ostrel

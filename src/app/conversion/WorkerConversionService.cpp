#include "conversion/WorkerConversionService.h"

#include "LogCategories.h"
#include "vocabulary/ConversionError.h"
#include "vocabulary/FileNames.h"

#include <QPointer>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ostrel {

namespace {

// The message of a file whose conversion ended the converter process: the one its kind gives when
// the file cannot be read, with what ended the process for the log.
ConversionError unreadable(InputKind kind, const std::string& detail) {
    const auto error = [kind] {
        switch (kind) {
        case InputKind::image: return ConversionError::unreadableImage();
        case InputKind::svg: return ConversionError::unreadableSVG();
        case InputKind::pdf: return ConversionError::unreadablePDF();
        case InputKind::video: return ConversionError::unreadableVideo();
        case InputKind::audio: return ConversionError::unreadableAudio();
        case InputKind::document: return ConversionError::unreadableDocument();
        }
        return ConversionError::unreadableDocument();
    }();
    return error.withDetail(detail);
}

std::string describe(const WorkerProcess::End& end) {
    using Cause = WorkerProcess::End::Cause;
    std::string what;
    switch (end.cause) {
    case Cause::couldNotStart: what = "the converter could not start"; break;
    case Cause::exited: what = "the converter ended"; break;
    case Cause::crashed: what = "the converter crashed"; break;
    case Cause::memoryLimit: what = "the converter went beyond its memory"; break;
    case Cause::cpuLimit: what = "the converter went beyond its processor time"; break;
    case Cause::unreadable: what = "the converter said something unreadable"; break;
    case Cause::stopped: what = "the converter was stopped"; break;
    }
    return end.detail.empty() ? what : what + ": " + end.detail;
}

bool combinesFiles(const Conversion& conversion) {
    return conversion.caseOf() == Conversion::Case::combinePDF || conversion.caseOf() == Conversion::Case::animatedGIF;
}

} // namespace

// One request waiting for what the converter process says about it.
class WorkerConversionService::Request : public ConversionTask::Control {
public:
    explicit Request(WorkerConversionService* service) : service_(service) {}

    // A reply with this request's number.
    virtual void reply(WorkerReply::Body& body) = 0;
    // The process ended before the request was answered; the request is no longer waiting.
    virtual void workerEnded(const WorkerProcess::End& end) = 0;
    // The service is going away: nothing is said any more.
    void orphan() { service_ = nullptr; }

    std::uint64_t id = 0;

protected:
    WorkerConversionService* service_;
};

// A request with one answer: a selection, offers or a picture. When the process ends first, the
// answer is what the service promises for files that cannot be read, or, when the process could not
// start, why (for the requests that say it).
class WorkerConversionService::Answer final : public Request {
public:
    using Take = std::function<bool(WorkerReply::Body& body)>;  // false: not the answer it waits for

    Answer(WorkerConversionService* service, Take take, std::function<void()> failed, Unavailable unavailable = {})
        : Request(service), take_(std::move(take)), failed_(std::move(failed)), unavailable_(std::move(unavailable)) {}

    void reply(WorkerReply::Body& body) override {
        WorkerConversionService* service = std::exchange(service_, nullptr);
        if (!service) return;
        service->forget(id, false);
        if (!take_(body)) failed_();
    }
    void workerEnded(const WorkerProcess::End& end) override {
        if (!std::exchange(service_, nullptr)) return;
        if (end.unavailable && unavailable_) {
            unavailable_(*end.unavailable);
        } else {
            failed_();
        }
    }
    void stop() override { drop(); }
    void drop() override {
        if (WorkerConversionService* service = std::exchange(service_, nullptr)) service->forget(id, true);
    }

private:
    Take take_;
    std::function<void()> failed_;
    Unavailable unavailable_;
};

// A run, sent to the process one file at a time (all files at once for the conversions that make one
// file of them), so that a file that ends the process fails alone and the next goes to a new one.
class WorkerConversionService::Run final : public Request, public std::enable_shared_from_this<Run> {
public:
    Run(WorkerConversionService* service, Conversion conversion, std::vector<InputFile> files,
        ConversionSettings settings, Progress progress, OutcomeDone done)
        : Request(service), conversion_(conversion), files_(std::move(files)), settings_(std::move(settings)),
          progress_(std::move(progress)), done_(std::move(done)), combined_(combinesFiles(conversion)) {
        if (combined_) remaining_ = files_;
    }

    void begin() {
        if (files_.empty()) {
            // Never within the call that started it.
            QTimer::singleShot(0, service_, [self = shared_from_this()] { self->finish(); });
            return;
        }
        sendNext();
    }

    void reply(WorkerReply::Body& body) override {
        if (!service_) return;
        if (const auto* report = std::get_if<WorkerReply::Progress>(&body)) {
            progressed(report->done, report->total);
        } else if (auto* result = std::get_if<WorkerReply::Outcome>(&body)) {
            service_->forget(id, false);
            segmentEnded(std::move(result->outcome));
        } else {
            service_->killWorker();
        }
    }

    void workerEnded(const WorkerProcess::End& end) override {
        if (!service_) return;
        if (stopping_) {
            outcome_.cancelled = true;
            finish();
            return;
        }
        const std::string detail = describe(end);
        qCWarning(logConvert, "%s", detail.c_str());
        if (end.cause == WorkerProcess::End::Cause::couldNotStart) {
            // No file will fare better; each says why.
            const auto first = combined_ ? remaining_.begin() : files_.begin() + static_cast<std::ptrdiff_t>(current_);
            const auto last = combined_ ? remaining_.end() : files_.end();
            for (auto file = first; file != last; ++file) {
                if (end.unavailable) {
                    outcome_.failures.push_back({lastPathComponent(file->url), end.unavailable->message(), detail});
                } else {
                    outcome_.fail(*file, unreadable(file->kind, detail));
                }
            }
            finish();
            return;
        }
        if (!combined_) {
            const InputFile& file = files_[current_];
            outcome_.fail(file, unreadable(file.kind, detail));
            sendNext();
            return;
        }
        // The picture being read when it ended is left out, and the others are combined again.
        const auto culprit = static_cast<std::size_t>(std::max(0.0, std::floor(segmentDone_)));
        if (culprit >= remaining_.size()) {
            const std::string format = conversion_.caseOf() == Conversion::Case::combinePDF ? "PDF" : "GIF";
            outcome_.fail(remaining_.front(), ConversionError::encodingFailed(format).withDetail(detail));
            finish();
            return;
        }
        outcome_.fail(remaining_[culprit], unreadable(remaining_[culprit].kind, detail));
        remaining_.erase(remaining_.begin() + static_cast<std::ptrdiff_t>(culprit));
        sendNext();
    }

    void stop() override {
        if (!service_ || stopping_) return;
        stopping_ = true;
        service_->cancel(id);
        // What has not ended by itself within the grace is ended.
        QTimer::singleShot(service_->options_.cancelGrace, service_, [weak = weak_from_this()] {
            const auto self = weak.lock();
            if (self && self->service_) self->service_->killWorker();
        });
    }

    void drop() override {
        WorkerConversionService* service = std::exchange(service_, nullptr);
        if (!service) return;
        // Nobody waits for it: it writes nothing more.
        service->forget(id, false);
        service->killWorker();
    }

private:
    void sendNext() {
        if (combined_ ? remaining_.empty() : next_ >= files_.size()) {
            finish();
            return;
        }
        std::vector<InputFile> files;
        if (combined_) {
            files = remaining_;
        } else {
            current_ = next_++;
            files = {files_[current_]};
        }
        segmentDone_ = 0;
        service_->send(shared_from_this(), WorkerRequest::Run{conversion_, std::move(files), settings_});
    }

    void progressed(double done, int total) {
        segmentDone_ = done;
        const std::size_t n = files_.size();
        if (combined_ || n == 1) {
            progress_(done, total);
            return;
        }
        const double part = total > 0 && std::isfinite(done) ? std::clamp(done / total, 0.0, 1.0) : 0.0;
        progress_(static_cast<double>(current_) + part, static_cast<int>(n));
    }

    void segmentEnded(ConversionOutcome result) {
        outcome_.saved.insert(outcome_.saved.end(), result.saved.begin(), result.saved.end());
        outcome_.failures.insert(outcome_.failures.end(), result.failures.begin(), result.failures.end());
        if (stopping_ || result.cancelled) {
            outcome_.cancelled = true;
            // A stopped conversion may leave threads behind: its process goes.
            service_->killWorker();
            finish();
            return;
        }
        if (combined_) {
            finish();
            return;
        }
        sendNext();
    }

    void finish() {
        if (!service_) return;
        service_ = nullptr;
        const OutcomeDone done = std::move(done_);
        done(std::move(outcome_));
    }

    Conversion conversion_;
    std::vector<InputFile> files_;
    ConversionSettings settings_;
    Progress progress_;
    OutcomeDone done_;
    bool combined_;
    std::vector<InputFile> remaining_;  // what a combining run still combines
    std::size_t next_ = 0;              // the next file of a run file by file
    std::size_t current_ = 0;           // the file under way
    double segmentDone_ = 0;            // the last progress of the request under way
    bool stopping_ = false;
    ConversionOutcome outcome_;
};

WorkerProcess::Limits WorkerConversionService::machineLimits() {
    constexpr std::int64_t gib = std::int64_t{1} << 30;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const std::int64_t memory = pages > 0 && pageSize > 0 ? std::int64_t{pages} * pageSize : 4 * gib;
    return {std::clamp(memory / 2, 2 * gib, 16 * gib), 3600};
}

WorkerConversionService::WorkerConversionService(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] {
        if (waiting_.empty()) killWorker();
    });
}

WorkerConversionService::~WorkerConversionService() { shutDown(); }

void WorkerConversionService::shutDown() {
    closed_ = true;
    idle_.stop();
    for (auto& [id, weak] : std::exchange(waiting_, {})) {
        if (const auto request = weak.lock()) request->orphan();
    }
    worker_.reset();
}

std::optional<pid_t> WorkerConversionService::workerPid() const {
    if (!worker_) return std::nullopt;
    return worker_->pid();
}

ConversionTask WorkerConversionService::select(std::vector<std::filesystem::path> paths, SelectionDone done,
                                               Unavailable unavailable) {
    auto shared = std::make_shared<SelectionDone>(std::move(done));
    auto everyFileUnsupported = [shared, paths] {
        InputSelection selection;
        selection.unsupported = paths;
        (*shared)(std::move(selection));
    };
    auto request = std::make_shared<Answer>(
        this,
        [shared](WorkerReply::Body& body) {
            auto* answer = std::get_if<WorkerReply::Selection>(&body);
            if (answer) (*shared)(std::move(answer->selection));
            return answer != nullptr;
        },
        std::move(everyFileUnsupported), std::move(unavailable));
    send(request, WorkerRequest::Select{std::move(paths)});
    return ConversionTask(request);
}

ConversionTask WorkerConversionService::offers(std::vector<InputFile> files, OffersDone done,
                                               Unavailable unavailable) {
    auto shared = std::make_shared<OffersDone>(std::move(done));
    auto request = std::make_shared<Answer>(
        this,
        [shared](WorkerReply::Body& body) {
            auto* answer = std::get_if<WorkerReply::Offers>(&body);
            if (answer) (*shared)(std::move(answer->offers));
            return answer != nullptr;
        },
        [shared] { (*shared)({}); }, std::move(unavailable));
    send(request, WorkerRequest::Offers{std::move(files)});
    return ConversionTask(request);
}

ConversionTask WorkerConversionService::picture(const InputFile& file, int maxPixels, PictureDone done) {
    auto shared = std::make_shared<PictureDone>(std::move(done));
    auto request = std::make_shared<Answer>(
        this,
        [shared](WorkerReply::Body& body) {
            const auto* answer = std::get_if<WorkerReply::Thumbnail>(&body);
            if (!answer) return false;
            std::optional<QImage> image;
            if (const auto& picture = answer->picture) {
                const QImage view(picture->pixels.data(), picture->width, picture->height, picture->width * 4,
                                  QImage::Format_RGBA8888);
                image = view.copy();
            }
            (*shared)(std::move(image));
            return true;
        },
        [shared] { (*shared)(std::nullopt); });
    send(request, WorkerRequest::Thumbnail{file, std::clamp(maxPixels, 1, maxThumbnailPixels)});
    return ConversionTask(request);
}

ConversionTask WorkerConversionService::run(const Conversion& conversion, std::vector<InputFile> files,
                                            const ConversionSettings& settings, Progress progress, OutcomeDone done) {
    auto request = std::make_shared<Run>(this, conversion, std::move(files), settings, std::move(progress),
                                         std::move(done));
    request->begin();
    return ConversionTask(request);
}

void WorkerConversionService::send(const std::shared_ptr<Request>& request, WorkerRequest::Body body) {
    if (closed_) {
        request->orphan();
        return;
    }
    request->id = ++lastId_;
    waiting_[request->id] = request;
    if (!worker_) {
        worker_ = std::make_unique<WorkerProcess>(
            options_.program, options_.limits,
            [this](WorkerReply reply) { received(std::move(reply)); },
            [this](const WorkerProcess::End& end) { ended(end); });
    }
    worker_->send(WorkerRequest{request->id, std::move(body)});
    updateIdleTimer();
}

void WorkerConversionService::cancel(std::uint64_t id) {
    if (worker_) worker_->send(WorkerRequest{id, WorkerRequest::Cancel{}});
}

void WorkerConversionService::forget(std::uint64_t id, bool tellWorker) {
    waiting_.erase(id);
    if (tellWorker) cancel(id);
    updateIdleTimer();
}

void WorkerConversionService::killWorker() {
    if (!worker_) return;
    // Destroying it kills it at once, without a word from its handlers.
    worker_.reset();
    ended(WorkerProcess::End{WorkerProcess::End::Cause::stopped, {}});
}

void WorkerConversionService::received(WorkerReply reply) {
    const auto found = waiting_.find(reply.id);
    if (found == waiting_.end()) return;  // an answer nobody waits for any more
    if (const auto request = found->second.lock()) request->reply(reply.body);
}

void WorkerConversionService::ended(const WorkerProcess::End& end) {
    if (worker_) {
        // It is done with: deleted once the call that told of its end has returned.
        worker_.release()->deleteLater();
    }
    if (end.cause == WorkerProcess::End::Cause::couldNotStart) qCWarning(logConvert, "%s", describe(end).c_str());
    // Whatever waited on it hears of its end; what they start meanwhile goes to a new process.
    std::vector<std::shared_ptr<Request>> orphans;
    for (const auto& [id, weak] : std::exchange(waiting_, {})) {
        if (auto request = weak.lock()) orphans.push_back(std::move(request));
    }
    for (const auto& request : orphans) request->workerEnded(end);
    updateIdleTimer();
}

void WorkerConversionService::updateIdleTimer() {
    if (worker_ && waiting_.empty()) {
        idle_.start(options_.idleTime);
    } else {
        idle_.stop();
    }
}

} // namespace ostrel

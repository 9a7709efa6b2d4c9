/*
 * Runs selections, searches, pictures and conversions as background work of one scheduler lane and
 * hands each result to the caller's callback. Each request makes a shared Work that the returned
 * task and the scheduled calls both hold; its `dropped` flag is looked at just before the
 * callback, so dropped work ends silently. Work that can be cut short also gets a stop token from
 * it. Progress takes a path of its own: the converter's threads leave it in the RunWork, and a
 * posted call hands it over on the service's thread.
 */
#include "RegistryConversionService.h"

#include <QFile>
#include <QMetaObject>

#include <mutex>
#include <stop_token>

namespace ostrel {

// A piece of work: dropping it stops it and silences it.
class RegistryConversionService::Work : public ConversionTask::Control {
public:
    // Stopping a selection, search or picture silences it as well; RunWork overrides this, so that
    // a stopped run still tells its outcome.
    void stop() override { drop(); }
    void drop() override {
        dropped = true;
        source.request_stop();
    }
    bool dropped = false;
    std::stop_source source;
};

// A run: stopping it asks the converter to stop; its outcome still comes.
class RegistryConversionService::RunWork final : public Work {
public:
    void stop() override { source.request_stop(); }

    // Called from the converter's threads.
    void report(RegistryConversionService* service, double done, int total) {
        const std::lock_guard lock(mutex);
        // A value still pending means that a delivery is already posted, so this report just
        // replaces it. Reports of 1, 2 and 3 of 5 made before the delivery runs give one call of
        // `progress`, with 3 of 5.
        const bool woken = pending.has_value();
        pending = {done, total};
        if (woken) return;
        QMetaObject::invokeMethod(service, [held = self.lock()] { held->deliver(); }, Qt::QueuedConnection);
    }

    void deliver() {
        std::optional<std::pair<double, int>> latest;
        {
            const std::lock_guard lock(mutex);
            // Emptying `pending` under the lock makes the next report post a delivery again.
            // `progress` is called after the lock is released, so it doesn't hold up a converter
            // thread that reports meanwhile.
            latest = std::exchange(pending, std::nullopt);
        }
        // A delivery can still be queued when the outcome has been told; `ended` keeps late
        // progress from following it.
        if (latest && !dropped && !ended) progress(latest->first, latest->second);
    }

    // Weak, as a shared pointer to itself would keep the run alive for ever. A posted delivery
    // locks it and so holds the run until it is delivered.
    std::weak_ptr<RunWork> self;
    std::mutex mutex;
    std::optional<std::pair<double, int>> pending;
    Progress progress;
    bool ended = false;
};

RegistryConversionService::RegistryConversionService(const ConverterRegistry& registry, Scheduler& scheduler,
                                                     FileThumbnailer& photos, FileThumbnailer& drawings)
    : registry_(registry), scheduler_(scheduler), photos_(photos), drawings_(drawings) {}

ConversionTask RegistryConversionService::tellUnavailable(Unavailable unavailable) {
    auto work = std::make_shared<Work>();
    // The answer is known already but still goes through the scheduler, so the caller isn't called
    // back from within its own request. `why` is copied now: a later setUnavailable doesn't change
    // it.
    scheduler_.inBackground<int>(
        Lane::conversions, this, [] { return 0; },
        [work, unavailable = std::move(unavailable), why = *unavailable_](int) {
            if (!work->dropped) unavailable(why);
        });
    return ConversionTask(work);
}

ConversionTask RegistryConversionService::select(std::vector<std::filesystem::path> paths, SelectionDone done,
                                                 Unavailable unavailable) {
    if (unavailable_) return tellUnavailable(std::move(unavailable));
    auto work = std::make_shared<Work>();
    scheduler_.inBackground<InputSelection>(
        Lane::conversions, this, [paths = std::move(paths)] { return InputSelection(paths); },
        [work, done = std::move(done)](InputSelection selection) {
            if (!work->dropped) done(std::move(selection));
        });
    return ConversionTask(work);
}

ConversionTask RegistryConversionService::offers(std::vector<InputFile> files, OffersDone done,
                                                 Unavailable unavailable) {
    if (unavailable_) return tellUnavailable(std::move(unavailable));
    auto work = std::make_shared<Work>();
    scheduler_.inBackground<std::vector<ConversionOffer>>(
        Lane::conversions, this,
        [&registry = registry_, files = std::move(files), stop = work->source.get_token()] {
            return registry.offers(files, stop);
        },
        [this, work, done = std::move(done)](std::vector<ConversionOffer> offers) {
            // Counted when the search's result comes back, not when it is stopped, so the count
            // stays unchanged until the background work has run.
            if (work->dropped) {
                ++stoppedSearches_;
                return;
            }
            done(std::move(offers));
        });
    return ConversionTask(work);
}

ConversionTask RegistryConversionService::picture(const InputFile& file, int maxPixels, PictureDone done) {
    auto work = std::make_shared<Work>();
    // Other kinds have no thumbnailer here; they get an absent image, by the same background route
    // as a real one.
    if (file.kind != InputKind::image && file.kind != InputKind::svg) {
        scheduler_.inBackground<std::optional<QImage>>(
            Lane::conversions, this, [] { return std::optional<QImage>(); },
            [work, done = std::move(done)](std::optional<QImage> image) {
                if (!work->dropped) done(std::move(image));
            });
        return ConversionTask(work);
    }
    FileThumbnailer& thumbnailer = file.kind == InputKind::image ? photos_ : drawings_;
    scheduler_.inBackground<std::optional<QImage>>(
        Lane::conversions, this,
        [&thumbnailer, path = QFile::decodeName(QByteArray::fromStdString(file.url.string())), maxPixels] {
            return thumbnailer.thumbnail(path, maxPixels);
        },
        [work, done = std::move(done)](std::optional<QImage> image) {
            if (!work->dropped) done(std::move(image));
        });
    return ConversionTask(work);
}

ConversionTask RegistryConversionService::run(const Conversion& conversion, std::vector<InputFile> files,
                                              const ConversionSettings& settings, Progress progress, OutcomeDone done) {
    auto work = std::make_shared<RunWork>();
    work->self = work;
    work->progress = std::move(progress);
    scheduler_.inBackground<ConversionOutcome>(
        Lane::conversions, this,
        [this, &registry = registry_, work, conversion, files = std::move(files), settings] {
            return registry.run(
                conversion, files, settings, [this, work](double units, int total) { work->report(this, units, total); },
                work->source.get_token());
        },
        [work, done = std::move(done)](ConversionOutcome outcome) {
            // Set even for a dropped run, and before `done`, so no progress can arrive from inside
            // that call or after it.
            work->ended = true;
            if (!work->dropped) done(std::move(outcome));
        });
    return ConversionTask(work);
}

} // namespace ostrel

// The converter model's work off the main thread: the offer search with its loading hint, the
// header picture, and the run with its progress.
#include "converter/ConverterModel.h"

#include "converter/ConverterTexts.h"
#include "vocabulary/ConverterPreferences.h"
#include "xdg/FileThumbnailer.h"
#include "xdg/IconSource.h"

#include <QIcon>
#include <QMetaObject>

#include <mutex>
#include <stop_token>
#include <utility>

namespace ostrel {

// One offer search: stopping it tells the converters that nobody waits for their answer.
struct ConverterModel::Search {
    std::stop_source stop;
};

// One run, shared by the model and the run's threads. Its progress reports meet here: the latest
// waits for the main thread, which is woken once for any number of reports in between.
struct ConverterModel::Run {
    std::stop_source stop;
    std::mutex mutex;
    ConverterModel* model;  // null once the model has gone
    std::optional<std::pair<double, int>> pending;

    explicit Run(ConverterModel* model_) : model(model_) {}
};

ConverterModel::~ConverterModel() {
    if (search_) search_->stop.request_stop();
    if (run_) {
        const std::lock_guard lock(run_->mutex);
        run_->model = nullptr;
        run_->stop.request_stop();
    }
}

// ---- Offer search

void ConverterModel::startSearch() {
    auto search = std::make_shared<Search>();
    search_ = search;
    hintTask_ = services_.scheduler.after(loadingHintDelay, [this] {
        if (isLoadingOffers_) setShowsLoadingHint(true);
    });
    const ConverterRegistry& registry = services_.registry;
    services_.scheduler.inBackground<std::vector<ConversionOffer>>(
        this,
        [&registry, files = selection_->files, stop = search->stop.get_token()] { return registry.offers(files, stop); },
        [this, search](std::vector<ConversionOffer> offers) { endSearch(search, std::move(offers)); });
}

void ConverterModel::stopSearch() {
    if (search_) search_->stop.request_stop();
    search_.reset();
    hintTask_.cancel();
}

void ConverterModel::endSearch(const std::shared_ptr<Search>& search, std::vector<ConversionOffer> offers) {
    // A search that was stopped, by a later pick or by clearing, has nothing more to say.
    if (search != search_) return;
    search_.reset();
    hintTask_.cancel();
    setLoadingOffers(false);
    setShowsLoadingHint(false);
    // The selection is still the one searched, but a run may have started from it meanwhile: its
    // offers and messages no longer belong on screen.
    if (!phase_.is<ConverterPhase::Picked>()) return;
    const bool none = offers.empty();
    std::optional<ConversionOffer> single = offers.size() == 1 ? std::optional(offers.front()) : std::nullopt;
    setOffers(std::move(offers));
    setChosen(std::move(single));
    if (none) setPhase(ConverterPhase::Message{ConverterTexts::noOffersMessage(selection_->files, road_)});
}

// ---- Header picture

void ConverterModel::loadThumbnail(const std::optional<InputFile>& file) {
    if (!file) {
        setThumbnail(std::nullopt, false);
        return;
    }
    const QString path = pathText(file->url);
    setThumbnail(services_.icons.fileIcon(path).pixmap(iconPixels).toImage(), false);
    if (file->kind != InputKind::image && file->kind != InputKind::svg) return;
    const bool isPhoto = file->kind == InputKind::image;
    FileThumbnailer& thumbnailer = isPhoto ? services_.photos : services_.drawings;
    services_.scheduler.inBackground<std::optional<QImage>>(
        this, [&thumbnailer, path] { return thumbnailer.thumbnail(path, thumbnailPixels); },
        [this, file = *file, isPhoto](std::optional<QImage> image) { applyThumbnail(file, std::move(image), isPhoto); });
}

void ConverterModel::applyThumbnail(const InputFile& file, std::optional<QImage> image, bool isPhoto) {
    if (!image || image->isNull()) return;
    // A picture of a file that is no longer the first one is dropped.
    if (!selection_ || selection_->files.empty() || !(selection_->files.front() == file)) return;
    setThumbnail(std::move(image), isPhoto);
}

void ConverterModel::setThumbnail(std::optional<QImage> image, bool isPhoto) {
    assign(thumbnail_, std::move(image), &ConverterModel::thumbnailChanged);
    assign(thumbnailIsPhoto_, isPhoto, &ConverterModel::thumbnailIsPhotoChanged);
}

// ---- Run

void ConverterModel::run(const ConversionOffer& offer) {
    if (!selection_ || selection_->files.empty() || phase_.is<ConverterPhase::Working>()) return;
    setRunningOffer(offer);
    const std::vector<InputFile> files = selection_->files;
    setPhase(ConverterPhase::Working{0, static_cast<int>(files.size())});
    // Read once: changes of the preferences during the run do not affect it.
    const ConversionSettings settings = ConverterPreferences::conversionSettings(preferences_);

    auto run = std::make_shared<Run>(this);
    run_ = run;
    const ConverterRegistry& registry = services_.registry;
    services_.scheduler.onOwnThread<ConversionOutcome>(
        this,
        [&registry, run, conversion = offer.conversion, files, settings] {
            return registry.run(
                conversion, files, settings, [run](double done, int total) { report(run, done, total); },
                run->stop.get_token());
        },
        [this](ConversionOutcome outcome) { finish(std::move(outcome)); });
}

void ConverterModel::cancel() {
    if (run_) run_->stop.request_stop();
}

void ConverterModel::report(const std::shared_ptr<Run>& run, double done, int total) {
    const std::lock_guard lock(run->mutex);
    const bool woken = run->pending.has_value();
    run->pending = {done, total};
    if (woken || run->model == nullptr) return;
    ConverterModel* model = run->model;
    QMetaObject::invokeMethod(model, [model, run] { model->applyProgress(run); }, Qt::QueuedConnection);
}

void ConverterModel::applyProgress(const std::shared_ptr<Run>& run) {
    std::optional<std::pair<double, int>> latest;
    {
        const std::lock_guard lock(run->mutex);
        latest = std::exchange(run->pending, std::nullopt);
    }
    // A report of an earlier run, or one that arrives after its run ended, changes nothing.
    if (!latest || run != run_ || !phase_.is<ConverterPhase::Working>()) return;
    const int total = std::max(latest->second, 0);
    setPhase(ConverterPhase::Working{ConverterTexts::clampedProgress(latest->first, total), total});
}

void ConverterModel::finish(ConversionOutcome outcome) {
    run_.reset();
    const bool copyNow = preferences_.copyConversionResult() && !outcome.saved.empty();
    setPhase(ConverterPhase::Finished{std::move(outcome)});
    setCopied(false);
    if (copyNow) copy();
}

} // namespace ostrel

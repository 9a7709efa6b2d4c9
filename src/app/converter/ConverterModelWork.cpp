// The converter model's work through the converter service: the selection, the offer search with
// its loading hint, the header picture, and the run with its progress.
#include "converter/ConverterModel.h"

#include "converter/ConverterTexts.h"
#include "vocabulary/ConverterPreferences.h"
#include "xdg/IconSource.h"

#include <QIcon>

#include <utility>

namespace ostrel {

// The tasks in the fields end with the model, and none of their callbacks runs after that.
ConverterModel::~ConverterModel() = default;

// ---- Selection and offer search

void ConverterModel::applySelection(InputSelection selection) {
    selecting_.drop();
    setSelection(std::move(selection));
    const auto& files = selection_->files;
    loadThumbnail(files.empty() ? std::nullopt : std::optional(files.front()));
    if (!files.empty()) {
        startSearch();
        return;
    }
    hintTask_.cancel();
    setLoadingOffers(false);
    setShowsLoadingHint(false);
    setPhase(ConverterPhase::Message{ConverterTexts::unsupportedFilesMessage(selection_->unsupported)});
}

void ConverterModel::startSearch() {
    search_ = services_.converter.offers(
        selection_->files, [this](std::vector<ConversionOffer> offers) { endSearch(std::move(offers)); },
        [this](const ConverterUnavailable& why) { showUnavailable(why); });
}

void ConverterModel::showUnavailable(const ConverterUnavailable& why) {
    stopSearch();
    setLoadingOffers(false);
    setShowsLoadingHint(false);
    if (phase_.is<ConverterPhase::Picked>()) setPhase(ConverterPhase::Message{why.message()});
}

void ConverterModel::stopSearch() {
    selecting_.drop();
    search_.drop();
    hintTask_.cancel();
}

void ConverterModel::endSearch(std::vector<ConversionOffer> offers) {
    // A search that was stopped, by a later pick or by clearing, is never answered.
    search_.drop();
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
    picture_.drop();
    if (!file) {
        setThumbnail(std::nullopt, false);
        return;
    }
    setThumbnail(services_.icons.fileIcon(pathText(file->url)).pixmap(iconPixels).toImage(), false);
    if (file->kind != InputKind::image && file->kind != InputKind::svg) return;
    const bool isPhoto = file->kind == InputKind::image;
    picture_ = services_.converter.picture(*file, thumbnailPixels, [this, file = *file, isPhoto](std::optional<QImage> image) {
        applyThumbnail(file, std::move(image), isPhoto);
    });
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
    std::vector<InputFile> files = selection_->files;
    setPhase(ConverterPhase::Working{0, static_cast<int>(files.size())});
    // Read once: changes of the preferences during the run do not affect it.
    const ConversionSettings settings = ConverterPreferences::conversionSettings(preferences_);
    run_ = services_.converter.run(
        offer.conversion, std::move(files), settings, [this](double done, int total) { applyProgress(done, total); },
        [this](ConversionOutcome outcome) { finish(std::move(outcome)); });
}

void ConverterModel::cancel() { run_.stop(); }

void ConverterModel::applyProgress(double done, int total) {
    // A report that arrives after its run ended changes nothing.
    if (!run_ || !phase_.is<ConverterPhase::Working>()) return;
    total = std::max(total, 0);
    setPhase(ConverterPhase::Working{ConverterTexts::clampedProgress(done, total), total});
}

void ConverterModel::finish(ConversionOutcome outcome) {
    run_.drop();
    const bool copyNow = preferences_.copyConversionResult() && !outcome.saved.empty();
    setPhase(ConverterPhase::Finished{std::move(outcome)});
    setCopied(false);
    if (copyNow) copy();
}

} // namespace ostrel

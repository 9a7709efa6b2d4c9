#include "shell/ConverterPreview.h"

#include "converter/ConverterModel.h"

#include <algorithm>

namespace ostrel {

ConverterPreview::ConverterPreview(ConverterModel& converter, QObject* parent)
    : QObject(parent), converter_(converter) {}

void ConverterPreview::start(const QList<QUrl>& files, std::optional<std::string> choose, bool run) {
    choose_ = std::move(choose);
    run_ = run;
    converter_.pick(files);
    if (!choose_) return;
    // The offers come from a search in the background. Its loading flag falls just before they are
    // published, and a search that finds none ends in a message instead. The choice waits for the
    // next turn of the event loop, after the model has settled what the search brought.
    for (auto changed : {&ConverterModel::isLoadingOffersChanged, &ConverterModel::offersChanged,
                         &ConverterModel::phaseChanged}) {
        waiting_.push_back(connect(&converter_, changed, this, &ConverterPreview::chooseWhenReady));
    }
    chooseWhenReady();
}

void ConverterPreview::chooseWhenReady() {
    if (waiting_.empty()) return;
    const bool picked = converter_.phase().is<ConverterPhase::Picked>();
    if (picked && (converter_.isLoadingOffers() || converter_.offers().empty())) return;
    for (const auto& connection : waiting_) disconnect(connection);
    waiting_.clear();
    if (picked) QMetaObject::invokeMethod(this, &ConverterPreview::chooseAndRun, Qt::QueuedConnection);
}

void ConverterPreview::chooseAndRun() {
    if (!converter_.phase().is<ConverterPhase::Picked>()) return;
    const auto& offers = converter_.offers();
    const auto offer = std::find_if(offers.begin(), offers.end(),
                                    [this](const ConversionOffer& candidate) { return candidate.title == *choose_; });
    if (offer == offers.end()) return;
    // The model chooses a lone offer by itself, and choosing the chosen offer again would unchoose it.
    if (converter_.chosen() != *offer) converter_.choose(*offer);
    if (run_ && converter_.chosen()) converter_.run(*converter_.chosen());
}

} // namespace ostrel

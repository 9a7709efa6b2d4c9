/*
 * Keeps the state behind the converter: the phase, the picked files, the offers for them and the
 * chosen offer. pick turns URLs into local paths, shows the first file's icon and hands the paths
 * to the converter service, which answers through applySelection or showUnavailable. pick, choose
 * and clear do nothing while the phase is Working, so none of them can change the files or the
 * choice under a running conversion. Once the phase is Finished, copy and showInFileManager use
 * the saved files it carries.
 */
#include "converter/ConverterModel.h"

#include "converter/ConverterTexts.h"
#include "xdg/DesktopServices.h"
#include "xdg/IconSource.h"

#include <QByteArray>
#include <QFile>
#include <QIcon>
#include <QPointer>

#include <algorithm>

namespace ostrel {

namespace {

// The file a URL names, as the bytes of its path: only file URLs of this machine count.
std::optional<std::filesystem::path> localPath(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host != QLatin1String("localhost")) return std::nullopt;
    // Decoded from the escaped form, so a name that is not UTF-8 keeps its bytes.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(path.toStdString());
}

} // namespace

QString ConverterModel::pathText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

ConverterModel::ConverterModel(Preferences& preferences, ConverterServices services, QObject* parent)
    : QObject(parent), preferences_(preferences), services_(services) {}

void ConverterModel::setDropTargeted(bool targeted) {
    // Compared with the old value before assign is given the member: true, true, false, true
    // counts two entries, not three.
    const bool entered = targeted && !isDropTargeted_;
    assign(isDropTargeted_, targeted, &ConverterModel::isDropTargetedChanged);
    if (entered) countDragEntered();
}

void ConverterModel::countDragEntered() {
    ++dragsEntered_;
    emit dragsEnteredChanged();
}

// Rows follow the order of allOfferGroups, and offers within a row keep their order in offers_. A
// group without offers gets no row.
std::vector<ConverterModel::Row> ConverterModel::rows() const {
    std::vector<Row> rows;
    for (const OfferGroup group : allOfferGroups) {
        Row row{group, {}};
        std::copy_if(offers_.begin(), offers_.end(), std::back_inserter(row.offers),
                     [group](const ConversionOffer& offer) { return offer.group == group; });
        if (!row.offers.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

// Asks the given offer alone; without one, a single offer that uses quality is enough, and an
// empty list gives false.
bool ConverterModel::usesQuality(const std::optional<ConversionOffer>& chosen) const {
    if (chosen) return chosen->usesQuality();
    return std::any_of(offers_.begin(), offers_.end(), [](const ConversionOffer& offer) { return offer.usesQuality(); });
}

bool ConverterModel::usesSVGScale() const {
    return selection_ && std::any_of(selection_->files.begin(), selection_->files.end(),
                                     [](const InputFile& file) { return file.kind == InputKind::svg; });
}

std::optional<std::string> ConverterModel::skippedNote() const { return ConverterTexts::skippedNote(selection_); }

// Uses runningOffer_ rather than chosen_, since choose can change chosen_ again once the work is
// over.
std::string ConverterModel::summary(const ConversionOutcome& outcome) const {
    return ConverterTexts::summary(outcome, runningOffer_);
}

std::optional<std::string> ConverterModel::failureLine(const ConversionOutcome& outcome) const {
    return ConverterTexts::failureLine(outcome);
}

void ConverterModel::pick(const QList<QUrl>& urls, PickRoad road) {
    if (phase_.is<ConverterPhase::Working>()) return;
    std::vector<std::filesystem::path> paths;
    for (const QUrl& url : urls) {
        if (auto path = localPath(url)) paths.push_back(std::move(*path));
    }
    // URLs that name no local file were left out above. If none remains, the earlier pick, its
    // offers and its phase stay as they were.
    if (paths.empty()) return;

    stopSearch();
    road_ = road;
    setCopied(false);
    setOffers({});
    setChosen(std::nullopt);
    setSelection(std::nullopt);
    // Counts the usable paths, not the URLs given; exactly maxFilesPerPick still passes. Beyond
    // that the pick ends in a message and the converter is not asked.
    if (paths.size() > maxFilesPerPick) {
        picture_.drop();
        setLoadingOffers(false);
        setShowsLoadingHint(false);
        setPhase(ConverterPhase::Message{ConverterTexts::tooManyFilesMessage(maxFilesPerPick)});
        return;
    }
    // The files are read by the converter; until it has told what they are, the header shows the
    // first one's icon and, after a while, that the files are being read.
    picture_.drop();
    setThumbnail(services_.icons.fileIcon(pathText(paths.front())).pixmap(iconPixels).toImage(), false);
    setPhase(ConverterPhase::Picked{});
    setLoadingOffers(true);
    setShowsLoadingHint(false);
    hintTask_ = services_.scheduler.after(loadingHintDelay, [this] {
        // Tested when the delay is over, because loading may have ended in the meantime.
        if (isLoadingOffers_) setShowsLoadingHint(true);
    });
    // The list is given away here, so the icon lookup that reads paths.front() has to stay above.
    selecting_ = services_.converter.select(
        std::move(paths), [this](InputSelection selection) { applySelection(std::move(selection)); },
        [this](const ConverterUnavailable& why) { showUnavailable(why); });
}

void ConverterModel::choose(const ConversionOffer& offer) {
    if (phase_.is<ConverterPhase::Working>()) return;
    // Choosing the offer that is already chosen takes the choice back.
    setChosen(chosen_ == offer ? std::nullopt : std::optional(offer));
}

void ConverterModel::clear() {
    if (phase_.is<ConverterPhase::Working>()) return;
    stopSearch();
    setLoadingOffers(false);
    setShowsLoadingHint(false);
    setPhase(ConverterPhase::Idle{});
    setSelection(std::nullopt);
    setOffers({});
    setChosen(std::nullopt);
    setCopied(false);
}

void ConverterModel::panelClosed() {
    // Only a result or a message is cleared on closing; picked files and a running conversion
    // stay.
    if (phase_.is<ConverterPhase::Finished>() || phase_.is<ConverterPhase::Message>()) clear();
}

// Null unless the phase is Finished with at least one saved file. The pointer leads into phase_,
// so it holds only until the phase changes.
const std::vector<std::filesystem::path>* ConverterModel::savedFiles() const {
    const auto* finished = phase_.as<ConverterPhase::Finished>();
    if (!finished || finished->outcome.saved.empty()) return nullptr;
    return &finished->outcome.saved;
}

void ConverterModel::copy() {
    const auto* saved = savedFiles();
    if (!saved) return;
    // A copy: the callback may change the model.
    const std::vector<std::filesystem::path> files = *saved;
    copyResults(files);
    // Set once the callback has returned; the next pick or clear lowers it again.
    setCopied(true);
}

void ConverterModel::showInFileManager() {
    const auto* saved = savedFiles();
    if (!saved) return;
    QStringList paths;
    for (const auto& file : *saved) paths.push_back(pathText(file));
    services_.desktop.showInFileManager(paths);
}

void ConverterModel::chooseFiles() {
    // The model may be gone by the time the user answers, which the QPointer shows as null. An
    // answer that comes while the phase is Working is dropped by pick.
    presentOpenPanel([model = QPointer<ConverterModel>(this)](const QList<QUrl>& urls) {
        if (model) model->pick(urls, PickRoad::chosen);
    });
}

} // namespace ostrel

#pragma once

#include "conversion/ConversionService.h"
#include "converter/ConverterPhase.h"
#include "converter/ConverterTexts.h"
#include "input/InputSelection.h"
#include "scheduling/Scheduler.h"
#include "settings/Preferences.h"
#include "vocabulary/ConversionOffer.h"
#include "vocabulary/ConversionOutcome.h"
#include "vocabulary/OfferGroup.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class ConversionService;
class DesktopServices;
class IconSource;

// What the converter model works with. Every reference must outlive the model.
struct ConverterServices {
    ConversionService& converter;  // detection, offers, header pictures and runs, off the main thread
    Scheduler& scheduler;          // the loading hint's delay
    IconSource& icons;             // the header's file icon
    DesktopServices& desktop;      // showing saved files in the file manager
};

// The model behind the converter: it turns dropped, picked or sent files into a selection, finds the
// offers that fit the whole selection, lets the user choose one, runs it with progress and
// cancellation, and keeps the outcome until it is cleared or new files arrive; the converter service
// does the work away from the main thread. It also carries the drag state by which the status panel tells whether a drag has
// reached it. Main thread only.
//
// Every field has a getter and a change signal, emitted only when an assignment changes the value.
// The operations are grouped as in the source files: state, picking, choosing, clearing and the
// finished run's actions (ConverterModel.cpp); the offer search, the header picture and the run
// (ConverterModelWork.cpp).
class ConverterModel final : public QObject {
    Q_OBJECT

public:
    // The offers of one group, as one row of the view.
    struct Row {
        OfferGroup group;
        std::vector<ConversionOffer> offers;
        bool operator==(const Row&) const = default;
    };

    using CopyResults = std::function<void(const std::vector<std::filesystem::path>& saved)>;
    using OpenPanelCompletion = std::function<void(const QList<QUrl>& urls)>;
    using PresentOpenPanel = std::function<void(OpenPanelCompletion done)>;

    // How long an offer search runs before the view shows that it is reading the file.
    static constexpr std::chrono::milliseconds loadingHintDelay{300};
    // The longer side of a header picture, in pixels.
    static constexpr int thumbnailPixels = 80;
    // The size of a header's file icon, in pixels.
    static constexpr int iconPixels = 64;
    // The most files one pick may bring; a pick of more is refused with a message.
    static constexpr std::size_t maxFilesPerPick = 10'000;

    ConverterModel(Preferences& preferences, ConverterServices services, QObject* parent = nullptr);
    // A run still going ends; its outcome and progress are dropped.
    ~ConverterModel() override;

    // ---- State

    const ConverterPhase& phase() const { return phase_; }
    // What the last accepted pick holds; absent when idle.
    const std::optional<InputSelection>& selection() const { return selection_; }
    // The offers for the selection, in the registry's order.
    const std::vector<ConversionOffer>& offers() const { return offers_; }
    // The saved files of the current outcome were handed to copyResults.
    bool copied() const { return copied_; }
    const std::optional<ConversionOffer>& chosen() const { return chosen_; }
    // The header picture of the first supported file: its icon, or a picture of its content.
    const std::optional<QImage>& thumbnail() const { return thumbnail_; }
    // The thumbnail is a photo (shown filling its square) rather than an icon or a drawing.
    bool thumbnailIsPhoto() const { return thumbnailIsPhoto_; }
    // The offer of the current or last run; never cleared.
    const std::optional<ConversionOffer>& runningOffer() const { return runningOffer_; }
    // An offer search for the current selection is under way.
    bool isLoadingOffers() const { return isLoadingOffers_; }
    // The search has taken longer than loadingHintDelay.
    bool showsLoadingHint() const { return showsLoadingHint_; }

    // A drag carrying files is over the status panel. Turning it on counts a drag that entered.
    bool isDropTargeted() const { return isDropTargeted_; }
    void setDropTargeted(bool targeted);
    // How many drags have reached the converter since it was made.
    int dragsEntered() const { return dragsEntered_; }
    // Counts a drop that arrives without a drag over the panel first (the tray icon's).
    void countDragEntered();

    // Puts converted files on the clipboard; does nothing until the application sets it.
    CopyResults copyResults = [](const std::vector<std::filesystem::path>&) {};
    // Asks the user for files and calls the completion with them (never with none); does nothing
    // until the application sets it.
    PresentOpenPanel presentOpenPanel = [](const OpenPanelCompletion&) {};

    // ---- Derived values

    // One row per group that has offers, in the groups' order, each holding its offers in order.
    std::vector<Row> rows() const;
    // Whether the JPG quality choice matters: for the chosen offer, else for any offer.
    bool usesQuality() const { return usesQuality(chosen_); }
    // The same, were `chosen` the chosen offer.
    bool usesQuality(const std::optional<ConversionOffer>& chosen) const;
    // Whether the selection holds an SVG drawing.
    bool usesSVGScale() const;
    // The note on files left out of the selection, or absent.
    std::optional<std::string> skippedNote() const;
    // The line on a finished run and the line on its failures.
    std::string summary(const ConversionOutcome& outcome) const;
    std::optional<std::string> failureLine(const ConversionOutcome& outcome) const;

    // ---- Operations

    // Accepts new files unless a run is under way. Only local file URLs count; without any, nothing
    // changes, and more than maxFilesPerPick are refused with a message. The converter then detects
    // them: supported files start an offer search; a pick without any shows why, in words that fit the
    // road the files came by.
    void pick(const QList<QUrl>& urls, PickRoad road = PickRoad::dropped);
    // Chooses the offer, or unchooses it when it is the chosen one. Ignored during a run.
    void choose(const ConversionOffer& offer);
    // Converts the selection's files with the offer, unless there are none or a run is under way.
    void run(const ConversionOffer& offer);
    // Asks the run to stop; it ends, finished, once the converter has stopped.
    void cancel();
    // Back to the drop zone, unless a run is under way. The header picture stays.
    void clear();
    // The panel showing the converter has closed. A finished run's result and a message belong to
    // the files they were about: they are cleared, so the panel opened anew starts empty. Picked
    // files and a run under way stay.
    void panelClosed();
    // Hands the saved files of a finished run to copyResults.
    void copy();
    // Shows the saved files of a finished run in the file manager.
    void showInFileManager();
    // Asks presentOpenPanel for files and picks them.
    void chooseFiles();

signals:
    void phaseChanged();
    void selectionChanged();
    void offersChanged();
    void copiedChanged();
    void chosenChanged();
    void thumbnailChanged();
    void thumbnailIsPhotoChanged();
    void runningOfferChanged();
    void isLoadingOffersChanged();
    void showsLoadingHintChanged();
    void isDropTargetedChanged();
    void dragsEnteredChanged();

private:
    // Assigns and signals when the value differs.
    template <typename T>
    void assign(T& field, T value, void (ConverterModel::*changed)()) {
        if (field == value) return;
        field = std::move(value);
        emit(this->*changed)();
    }

    void setPhase(ConverterPhase phase) { assign(phase_, std::move(phase), &ConverterModel::phaseChanged); }
    void setSelection(std::optional<InputSelection> selection) {
        assign(selection_, std::move(selection), &ConverterModel::selectionChanged);
    }
    void setOffers(std::vector<ConversionOffer> offers) { assign(offers_, std::move(offers), &ConverterModel::offersChanged); }
    void setCopied(bool copied) { assign(copied_, copied, &ConverterModel::copiedChanged); }
    void setChosen(std::optional<ConversionOffer> offer) { assign(chosen_, std::move(offer), &ConverterModel::chosenChanged); }
    void setThumbnail(std::optional<QImage> image, bool isPhoto);
    void setRunningOffer(ConversionOffer offer) {
        assign(runningOffer_, std::optional(std::move(offer)), &ConverterModel::runningOfferChanged);
    }
    void setLoadingOffers(bool loading) { assign(isLoadingOffers_, loading, &ConverterModel::isLoadingOffersChanged); }
    void setShowsLoadingHint(bool shows) { assign(showsLoadingHint_, shows, &ConverterModel::showsLoadingHintChanged); }

    static QString pathText(const std::filesystem::path& path);
    // The saved files of the finished run, or none.
    const std::vector<std::filesystem::path>* savedFiles() const;

    // ConverterModelWork.cpp
    void applySelection(InputSelection selection);
    void startSearch();
    void endSearch(std::vector<ConversionOffer> offers);
    // The converter could not start: the selection or the search ends with the message that says why.
    void showUnavailable(const ConverterUnavailable& why);
    // Stops the selection and the search under way, if any, and the hint; the loading flags are the
    // caller's.
    void stopSearch();
    void loadThumbnail(const std::optional<InputFile>& file);
    void applyThumbnail(const InputFile& file, std::optional<QImage> image, bool isPhoto);
    void applyProgress(double done, int total);
    void finish(ConversionOutcome outcome);

    Preferences& preferences_;
    ConverterServices services_;

    ConverterPhase phase_ = ConverterPhase::Idle{};
    std::optional<InputSelection> selection_;
    PickRoad road_ = PickRoad::dropped;  // how the selection came
    std::vector<ConversionOffer> offers_;
    bool copied_ = false;
    std::optional<ConversionOffer> chosen_;
    std::optional<QImage> thumbnail_;
    bool thumbnailIsPhoto_ = false;
    std::optional<ConversionOffer> runningOffer_;
    bool isLoadingOffers_ = false;
    bool showsLoadingHint_ = false;
    bool isDropTargeted_ = false;
    int dragsEntered_ = 0;

    // The selection being made of the last pick, then the search for its offers, and the hint's
    // timer; the header picture of its first file.
    ConversionTask selecting_;
    ConversionTask search_;
    ScheduledTask hintTask_;
    ConversionTask picture_;
    // The run under way; empty outside the working phase.
    ConversionTask run_;
};

} // namespace ostrel

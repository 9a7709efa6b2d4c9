#pragma once

#include "FakeDesktopServices.h"
#include "FakeFileThumbnailer.h"
#include "FakeIconSource.h"
#include "ManualScheduler.h"
#include "RegistryConversionService.h"
#include "converter/ConverterModel.h"
#include "registry/ConverterRegistry.h"
#include "registry/FileConverter.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"
#include "vocabulary/ConverterPreferences.h"

#include <QCoreApplication>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ostrel {

void PrintTo(const ConverterPhase& phase, std::ostream* out);
void PrintTo(const ConversionOffer& offer, std::ostream* out);

namespace test {

// A converter in one place of the table whose answers the test sets: the offers it gives and what a
// run does. Every call is recorded. Runs and searches happen on the test's thread (the manual
// scheduler runs background work there), so nothing here is locked.
class FakeConverter final : public FileConverter {
public:
    using Body = std::function<ConversionOutcome(const std::vector<InputFile>& files, const ProgressCallback& progress,
                                                 std::stop_token stop)>;

    struct RunCall {
        Conversion conversion;
        std::vector<InputFile> files;
        ConversionSettings settings;
    };

    explicit FakeConverter(ConverterSlot slot) : slot_(slot) {}

    std::vector<ConversionOffer> offerList;
    Body body = [](const std::vector<InputFile>&, const ProgressCallback&, std::stop_token) { return ConversionOutcome{}; };
    mutable int searches = 0;
    mutable bool lastSearchStopped = false;
    mutable std::vector<RunCall> runs;

    const InputKindSet& accepts() const override { return acceptedKinds(slot_); }
    std::vector<ConversionOffer> offers(const std::vector<InputFile>&, std::stop_token stop) const override {
        ++searches;
        lastSearchStopped = stop.stop_requested();
        return offerList;
    }
    bool handles(const Conversion& conversion) const override { return slotHandling(conversion) == slot_; }
    ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files,
                          const ConversionSettings& settings, const ProgressCallback& progress,
                          std::stop_token stop) const override {
        runs.push_back({conversion, files, settings});
        return body(files, progress, stop);
    }

private:
    ConverterSlot slot_;
};

// Offers of the kinds the tests use.
ConversionOffer offerTo(ImageFormat format, OfferGroup group = OfferGroup::to);
ConversionOffer offerUnder(std::int64_t bytes);
ConversionOffer pagesTo(ImageFormat format);
ConversionOffer soundTo(AudioFormat format);

// File URLs of paths that need not exist: the kind of a file is told by its extension.
QUrl fileURL(const std::string& path);
QList<QUrl> fileURLs(const std::vector<std::string>& paths);

// The converter model over fake converters (images, PDF pages, video and sound) in this process, a
// manual clock, fake icons, thumbnails and desktop, and preferences in memory.
class ConverterWorld {
public:
    ConverterWorld();

    // Lets the converter detect the files of the last pick: their selection arrives, and the picture and
    // the search it starts wait.
    void detect() { ASSERT_TRUE(scheduler.runBackgroundWork()); }
    // Runs the selections, searches and thumbnails waiting in the background, and the run when one is
    // waiting.
    void runBackground() { scheduler.runAllBackgroundWork(); }
    // Delivers the progress reports that wait for the main thread.
    static void deliverReports() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    // Picks the files and lets their search end; the model is then showing their offers.
    void pickAndSearch(const std::vector<std::string>& paths) {
        model.pick(fileURLs(paths));
        runBackground();
    }

    ManualScheduler scheduler;
    MemorySettingsStore settings;
    Preferences preferences;
    FakeIconSource icons;
    FakeFileThumbnailer photos;
    FakeFileThumbnailer drawings;
    FakeDesktopServices desktop;
    std::shared_ptr<FakeConverter> images;
    std::shared_ptr<FakeConverter> pdfPages;
    std::shared_ptr<FakeConverter> video;
    std::shared_ptr<FakeConverter> audio;
    ConverterRegistry registry;
    RegistryConversionService conversions;
    ConverterModel model;
    std::vector<std::vector<std::filesystem::path>> copiedFiles;
};

} // namespace test
} // namespace ostrel

#pragma once

#include "conversion/ConversionService.h"
#include "registry/ConverterRegistry.h"
#include "scheduling/Scheduler.h"
#include "xdg/FileThumbnailer.h"

#include <QObject>

namespace ostrel {

// The converter service of the tests, in this process: the selection, the registry's offers and runs
// and the given thumbnailers, each run as background work of the scheduler's conversions lane (with a
// ManualScheduler, when the test lets it). A run's progress, reported from the converter's threads,
// waits in the run and wakes the main thread once for any number of reports; the tests deliver it with
// the posted calls. The registry and the thumbnailers must outlive the work.
class RegistryConversionService final : public QObject, public ConversionService {
    Q_OBJECT

public:
    RegistryConversionService(const ConverterRegistry& registry, Scheduler& scheduler, FileThumbnailer& photos,
                              FileThumbnailer& drawings);

    ConversionTask select(std::vector<std::filesystem::path> paths, SelectionDone done, Unavailable unavailable) override;
    ConversionTask offers(std::vector<InputFile> files, OffersDone done, Unavailable unavailable) override;
    ConversionTask picture(const InputFile& file, int maxPixels, PictureDone done) override;
    ConversionTask run(const Conversion& conversion, std::vector<InputFile> files, const ConversionSettings& settings,
                       Progress progress, OutcomeDone done) override;

    // Searches that were asked to stop.
    int stoppedSearches() const { return stoppedSearches_; }

    // From now on, selections and searches tell that the converter could not start, with `why`
    // (until it is reset to absent).
    void setUnavailable(std::optional<ConverterUnavailable> why) { unavailable_ = std::move(why); }

private:
    class Work;
    class RunWork;

    // Tells `unavailable` why, as background work does, unless the work is dropped first.
    ConversionTask tellUnavailable(Unavailable unavailable);

    const ConverterRegistry& registry_;
    Scheduler& scheduler_;
    FileThumbnailer& photos_;
    FileThumbnailer& drawings_;
    int stoppedSearches_ = 0;
    std::optional<ConverterUnavailable> unavailable_;
};

} // namespace ostrel

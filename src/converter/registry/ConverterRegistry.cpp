/*
 * Holds the converter table to the rules of the slots once, at construction, and answers later
 * calls by walking it in order. Each filled place goes through checkPlace, which compares the
 * converter with acceptedKinds and slotHandling. Offers are gathered from the converters that
 * accept the whole selection, while a run looks up its converter and hands the work over.
 */
#include "registry/ConverterRegistry.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ostrel {

namespace {

void checkPlace(const FileConverter& converter, ConverterSlot slot) {
    const std::string name(converterName(slot));
    if (converter.accepts() != acceptedKinds(slot)) {
        throw std::invalid_argument("the converter in the place of " + name + " accepts other kinds");
    }
    // Both directions count: a missing conversion fails as surely as an extra one. In the video
    // place, handles must be true for extractAudio and false for audio.
    for (const Conversion& conversion : everyConversion()) {
        if (converter.handles(conversion) != (slotHandling(conversion) == slot)) {
            throw std::invalid_argument("the converter in the place of " + name +
                                        " handles other conversions than its place");
        }
    }
}

} // namespace

ConverterRegistry::ConverterRegistry(Table converters) : converters_(std::move(converters)) {
    for (std::size_t i = 0; i < converters_.size(); ++i) {
        // The index alone ties a converter to its slot, so entry 5 is checked as video.
        if (converters_[i]) checkPlace(*converters_[i], allConverterSlots[i]);
    }
}

const ConverterRegistry& ConverterRegistry::standard() {
    // Initialised once even when threads race here. If building or checking the table throws, the
    // next call tries again.
    static const ConverterRegistry registry(standardConverters());
    return registry;
}

std::vector<ConversionOffer> ConverterRegistry::offers(const std::vector<InputFile>& files,
                                                       std::stop_token stop) const {
    if (files.empty()) return {};
    InputKindSet kinds;
    for (const InputFile& file : files) kinds.insert(file.kind);

    std::vector<ConversionOffer> all;
    for (const auto& converter : converters_) {
        if (!converter) continue;
        const InputKindSet& accepted = converter->accepts();
        // std::includes needs both ranges sorted alike. A selection of {image, svg} passes the
        // image place but not imagesToPDF, which accepts images alone.
        if (!std::includes(accepted.begin(), accepted.end(), kinds.begin(), kinds.end())) continue;
        for (ConversionOffer& offer : converter->offers(files, stop)) all.push_back(std::move(offer));
    }
    // Stability keeps table order within a group: groups 2, 1, 2 become 1, 2, 2 with the earlier
    // converter's 2 still first.
    std::stable_sort(all.begin(), all.end(),
                     [](const ConversionOffer& a, const ConversionOffer& b) { return a.group < b.group; });
    return all;
}

const FileConverter* ConverterRegistry::converter(const Conversion& conversion) const {
    for (const auto& candidate : converters_) {
        if (candidate && candidate->handles(conversion)) return candidate.get();
    }
    return nullptr;
}

ConversionOutcome ConverterRegistry::run(const Conversion& conversion, const std::vector<InputFile>& files,
                                         const ConversionSettings& settings, const ProgressCallback& progress,
                                         std::stop_token stop) const {
    const FileConverter* chosen = converter(conversion);
    if (!chosen) return {};
    return chosen->run(conversion, files, settings, progress, std::move(stop));
}

} // namespace ostrel

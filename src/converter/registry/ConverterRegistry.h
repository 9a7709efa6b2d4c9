#pragma once

#include "registry/ConverterSlot.h"
#include "registry/FileConverter.h"

#include <array>
#include <memory>
#include <stop_token>
#include <vector>

namespace ostrel {

// The fixed table of converters: turns a selection into the offers shown to the user and runs the
// one the user picks. Immutable once built; one instance serves every thread.
class ConverterRegistry {
public:
    // One converter per place of the table, in `allConverterSlots` order; an empty place offers
    // nothing and runs nothing.
    using Table = std::array<std::shared_ptr<const FileConverter>, allConverterSlots.size()>;

    // Throws std::invalid_argument when a converter does not fit its place: it must accept exactly
    // the place's kinds and handle exactly the conversions that belong to the place.
    explicit ConverterRegistry(Table converters);

    // The program's table, built on first use.
    static const ConverterRegistry& standard();

    // The offers for `files`: each converter whose accepted kinds include every kind of the selection
    // is asked in table order, one after another, and the offers are sorted stably by group. Empty for
    // no files, or when no converter accepts the mix of kinds.
    std::vector<ConversionOffer> offers(const std::vector<InputFile>& files, std::stop_token stop = {}) const;

    // The first converter of the table that handles `conversion`, or null.
    const FileConverter* converter(const Conversion& conversion) const;

    // Runs `conversion` with the converter that handles it; an empty outcome, without any progress
    // report, when none does.
    ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files,
                          const ConversionSettings& settings, const ProgressCallback& progress,
                          std::stop_token stop = {}) const;

    const Table& converters() const { return converters_; }

private:
    Table converters_;
};

// The converters of the program, each in its place. Places whose converter is not part of the
// program yet are empty.
ConverterRegistry::Table standardConverters();

} // namespace ostrel

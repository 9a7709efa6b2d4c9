/*
 * Stands in for a real converter in tests of code that works with several of them. What it accepts
 * and handles follows from its slot, while its offers and outcome are fixed by the test.
 * Converters given the same Log write into one list, which shows the order of calls across them.
 */
#pragma once

#include "registry/ConverterSlot.h"
#include "registry/FileConverter.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel::test {

// A converter whose answers are set by the test: it stands in one place of the table, offers what
// it was given, and records every call in a log shared with its neighbours.
class ScriptedConverter : public FileConverter {
public:
    // The lock covers add only; a test that reads calls directly should do so once no converter is
    // running.
    struct Log {
        std::mutex mutex;
        std::vector<std::string> calls;
        void add(std::string call) {
            std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
        }
    };

    // The log must not be null, since offers and run use it unchecked.
    ScriptedConverter(ConverterSlot slot, std::vector<ConversionOffer> offers, std::shared_ptr<Log> log)
        : slot_(slot), offers_(std::move(offers)), log_(std::move(log)) {}

    const InputKindSet& accepts() const override { return acceptedKinds(slot_); }

    std::vector<ConversionOffer> offers(const std::vector<InputFile>& files, std::stop_token) const override {
        log_->add(std::string(converterName(slot_)) + " offers for " + std::to_string(files.size()));
        return offers_;
    }

    bool handles(const Conversion& conversion) const override { return slotHandling(conversion) == slot_; }

    ConversionOutcome run(const Conversion&, const std::vector<InputFile>& files, const ConversionSettings& settings,
                          const ProgressCallback& progress, std::stop_token stop) const override {
        // A sample entry: "AudioConverter runs 2 next to the originals, stopped".
        log_->add(std::string(converterName(slot_)) + " runs " + std::to_string(files.size()) +
                  (settings.destination.isNextToOriginal() ? " next to the originals" : " into a folder") +
                  (stop.stop_requested() ? ", stopped" : ""));
        // Reports once and unconditionally, even after a stop request, so progress has to be
        // callable.
        progress(1, static_cast<int>(files.size()));
        return outcome;
    }

    // Set by the test before the run; each run returns a copy, so it can serve several.
    ConversionOutcome outcome;

private:
    ConverterSlot slot_;
    std::vector<ConversionOffer> offers_;
    std::shared_ptr<Log> log_;
};

} // namespace ostrel::test

#pragma once

#include "registry/Progress.h"
#include "vocabulary/Conversion.h"
#include "vocabulary/ConversionOffer.h"
#include "vocabulary/ConversionOutcome.h"
#include "vocabulary/ConversionSettings.h"
#include "vocabulary/InputFile.h"
#include "vocabulary/InputKind.h"

#include <stop_token>
#include <vector>

namespace ostrel {

// A converter: the kinds of files it works on, what it offers for a selection of them, which
// conversions it performs, and the run of one. Converters hold no state besides their kinds, so one
// instance serves every thread.
class FileConverter {
public:
    virtual ~FileConverter() = default;

    // The kinds of files it can work on.
    virtual const InputKindSet& accepts() const = 0;

    // Its offers for `files`, each of a kind it accepts, in its own order; may be none. It may be slow
    // (media files are opened) and runs off the main thread; `stop` tells it that nobody waits for the
    // answer any more. Never throws.
    virtual std::vector<ConversionOffer> offers(const std::vector<InputFile>& files, std::stop_token stop) const = 0;

    // True when it performs `conversion`.
    virtual bool handles(const Conversion& conversion) const = 0;

    // Performs `conversion` (one it handles) on `files`, writing as `settings` say and reporting
    // through `progress`. A failing file becomes a failure of the outcome, never an exception; when
    // `stop` is requested it stops at its next check and returns what it saved with `cancelled` set.
    virtual ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files,
                                  const ConversionSettings& settings, const ProgressCallback& progress,
                                  std::stop_token stop) const = 0;

protected:
    FileConverter() = default;
    FileConverter(const FileConverter&) = default;
    FileConverter& operator=(const FileConverter&) = default;
};

} // namespace ostrel

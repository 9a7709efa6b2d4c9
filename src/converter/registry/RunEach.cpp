#include "registry/RunEach.h"

#include "vocabulary/CancellationError.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ostrel {

ConversionOutcome runEach(const std::vector<InputFile>& files, const ProgressCallback& progress,
                          const FileBody& body, std::stop_token stop) {
    // Fraction callbacks may outlive this call, so they share their own copy of the callback.
    const auto report = std::make_shared<const ProgressCallback>(progress);
    const auto call = [&report](double done, int total) {
        if (*report) (*report)(done, total);
    };

    const int n = static_cast<int>(files.size());
    ConversionOutcome outcome;
    call(0, n);
    for (int i = 0; i < n; ++i) {
        if (stop.stop_requested()) {
            outcome.cancelled = true;
            break;
        }
        const InputFile& file = files[static_cast<std::size_t>(i)];
        const FractionCallback fraction = [report, i, n](double c) {
            // Not-a-number (a fraction of an unknown length) counts as nothing done.
            const double part = std::isnan(c) ? 0.0 : std::clamp(c, 0.0, 1.0);
            if (*report) (*report)(i + part, n);
        };
        try {
            outcome.saved.push_back(body(file, fraction));
        } catch (const CancellationError&) {
            outcome.cancelled = true;
            break;
        } catch (...) {
            outcome.fail(file, std::current_exception());
        }
        call(i + 1, n);
    }
    return outcome;
}

} // namespace ostrel

#include "registry/RunEach.h"

#include "vocabulary/CancellationError.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace ostrel {

namespace {

// The progress of one run as its receiver sees it: reports go out one at a time and never below
// the one before, and a file's fraction callback falls silent once that file is done, so a report
// of an earlier file can never arrive after the next one started. Fraction callbacks may outlive
// the run, so they share this.
class ProgressGate {
public:
    explicit ProgressGate(ProgressCallback progress) : progress_(std::move(progress)) {}

    // The file now under way; -1 for none.
    void start(int file) {
        std::lock_guard lock(mutex_);
        current_ = file;
    }

    void report(double done, int total) {
        std::lock_guard lock(mutex_);
        current_ = -1;
        send(done, total);
    }

    void fraction(int file, int total, double c) {
        // Not-a-number (a fraction of an unknown length) counts as nothing done.
        const double part = std::isnan(c) ? 0.0 : std::clamp(c, 0.0, 1.0);
        std::lock_guard lock(mutex_);
        if (file == current_) send(file + part, total);
    }

private:
    void send(double done, int total) {
        if (done < last_) return;
        last_ = done;
        if (progress_) progress_(done, total);
    }

    std::mutex mutex_;
    ProgressCallback progress_;
    double last_ = 0;
    int current_ = -1;
};

} // namespace

ConversionOutcome runEach(const std::vector<InputFile>& files, const ProgressCallback& progress,
                          const FileBody& body, std::stop_token stop) {
    const auto gate = std::make_shared<ProgressGate>(progress);
    const int n = static_cast<int>(files.size());
    ConversionOutcome outcome;
    gate->report(0, n);
    for (int i = 0; i < n; ++i) {
        if (stop.stop_requested()) {
            outcome.cancelled = true;
            break;
        }
        const InputFile& file = files[static_cast<std::size_t>(i)];
        gate->start(i);
        const FractionCallback fraction = [gate, i, n](double c) { gate->fraction(i, n, c); };
        try {
            outcome.saved.push_back(body(file, fraction));
        } catch (const CancellationError&) {
            gate->start(-1);
            outcome.cancelled = true;
            break;
        } catch (...) {
            outcome.fail(file, std::current_exception());
        }
        gate->report(i + 1, n);
    }
    return outcome;
}

} // namespace ostrel

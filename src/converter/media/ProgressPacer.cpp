#include "media/ProgressPacer.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

ProgressPacer::ProgressPacer(FractionCallback progress, double start, double duration, Clock clock)
    : progress_(std::move(progress)), start_(start), duration_(duration), clock_(std::move(clock)),
      lastReport_(clock_()) {}

void ProgressPacer::reached(double seconds) {
    if (!progress_ || !(duration_ > 0) || !std::isfinite(seconds)) return;
    furthest_ = std::max(furthest_, std::clamp((seconds - start_) / duration_, 0.0, 1.0));
    if (furthest_ <= reported_) return;
    const auto now = clock_();
    if (now - lastReport_ < interval) return;
    lastReport_ = now;
    reported_ = furthest_;
    progress_(reported_);
}

} // namespace ostrel

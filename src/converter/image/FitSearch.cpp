#include "image/FitSearch.h"

#include "vocabulary/ConversionError.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace ostrel {

namespace {

bool fits(std::size_t size, SizeLimit limit) { return static_cast<std::int64_t>(size) <= limit.bytes; }

// The search of one JPEG pass over a test of whether a quality fits: 0.92, else 0.6 and the best
// quality between the two found in five halvings; absent when not even 0.6 fits.
std::optional<double> searchQuality(const std::function<bool(double)>& fitsAt) {
    if (fitsAt(FitSearch::highJPEGQuality)) return FitSearch::highJPEGQuality;
    if (!fitsAt(FitSearch::lowJPEGQuality)) return std::nullopt;
    double best = FitSearch::lowJPEGQuality;
    double low = FitSearch::lowJPEGQuality;
    double top = FitSearch::highJPEGQuality;
    for (int step = 0; step < FitSearch::searchSteps; ++step) {
        const double middle = (low + top) * 0.5;
        if (fitsAt(middle)) {
            best = middle;
            low = middle;
        } else {
            top = middle;
        }
    }
    return best;
}

// One JPEG pass, with the whole picture encoded only at the qualities the estimates point to.
class JPEGPass {
public:
    JPEGPass(FitSteps& steps, SizeLimit limit) : steps_(steps), limit_(limit) {}

    std::optional<Bytes> run(std::size_t& passSize) {
        for (int round = 0; round < FitSearch::estimatedRounds && estimable_; ++round) {
            const std::optional<double> quality = searchQuality([this](double q) { return seemsToFit(q); });
            if (!estimable_) break;
            if (!quality) {
                if (best_) return std::move(best_);
                const double low = predicted(FitSearch::lowJPEGQuality);
                // Clearly too large even at the lowest quality: smaller, without a whole encoding,
                // unless that would end the search.
                const bool clearly = correction_ || low > static_cast<double>(limit_.bytes) * (1 + FitSearch::estimateMargin);
                const bool searchGoesOn = FitSearch::nextWidth(steps_.width(), limit_, static_cast<std::size_t>(low)) >=
                                          FitSearch::smallestWidth;
                if (clearly && (searchGoesOn || tooLarge_.count(FitSearch::lowJPEGQuality))) {
                    const auto tried = tooLarge_.find(FitSearch::lowJPEGQuality);
                    passSize = tried != tooLarge_.end() ? tried->second : static_cast<std::size_t>(low);
                    return std::nullopt;
                }
                encodeWhole(FitSearch::lowJPEGQuality);
                continue;
            }
            if (*quality <= bestQuality_) break;  // nothing better to try
            encodeWhole(*quality);
            if (bestQuality_ == FitSearch::highJPEGQuality) break;
        }
        if (best_) return std::move(best_);
        // The estimates led nowhere: whole encodings alone decide.
        const std::optional<double> quality = searchQuality([this](double q) { return encodeWhole(q); });
        if (!quality) {
            passSize = tooLarge_.at(FitSearch::lowJPEGQuality);
            return std::nullopt;
        }
        return std::move(best_);
    }

private:
    // The estimate of `quality`, corrected; 0 when there is none.
    double predicted(double quality) {
        auto found = estimates_.find(quality);
        if (found == estimates_.end()) {
            const std::optional<std::size_t> estimate = steps_.estimate(ImageFormat::jpeg, quality);
            if (!estimate) {
                estimable_ = false;
                return 0;
            }
            found = estimates_.emplace(quality, *estimate).first;
        }
        return static_cast<double>(found->second) * correction_.value_or(1.0);
    }

    // What is known of `quality`: it fits when a quality at least as high did whole, it does not
    // when one at most as high did not; otherwise its estimate tells, aimed a little below the
    // limit until a whole encoding has corrected it.
    bool seemsToFit(double quality) {
        if (quality <= bestQuality_) return true;
        for (const auto& [tried, size] : tooLarge_) {
            if (quality >= tried) return false;
        }
        const double aim = correction_ ? 1.0 : 1 - FitSearch::estimateAim;
        return predicted(quality) <= static_cast<double>(limit_.bytes) * aim;
    }

    // Encodes the whole picture at `quality`, learns how far off its estimate was, and keeps it
    // when it fits and is the best so far. True when it fits.
    bool encodeWhole(double quality) {
        if (quality <= bestQuality_) return true;
        if (const auto found = tooLarge_.find(quality); found != tooLarge_.end()) return false;
        Bytes data = steps_.encode(ImageFormat::jpeg, quality);
        if (const auto estimate = estimates_.find(quality); estimate != estimates_.end() && estimate->second > 0) {
            correction_ = static_cast<double>(data.size()) / static_cast<double>(estimate->second);
        }
        if (!fits(data.size(), limit_)) {
            tooLarge_[quality] = data.size();
            return false;
        }
        best_ = std::move(data);
        bestQuality_ = quality;
        return true;
    }

    FitSteps& steps_;
    SizeLimit limit_;
    bool estimable_ = true;
    std::map<double, std::size_t> estimates_;
    std::optional<double> correction_;        // a whole encoding's size over its estimate
    std::map<double, std::size_t> tooLarge_;  // whole encodings that did not fit, by quality
    std::optional<Bytes> best_;               // the best whole encoding that fits
    double bestQuality_ = -1;
};

// One pass at the picture's present size: the encoding that fits, or absent with the size of the
// smallest encoding tried (or estimated) in `passSize`.
std::optional<Bytes> tryPass(FitSteps& steps, ImageFormat format, SizeLimit limit, std::size_t& passSize) {
    if (format == ImageFormat::jpeg) return JPEGPass(steps, limit).run(passSize);
    Bytes data = steps.encode(format, FitSearch::pngQuality);
    if (fits(data.size(), limit)) return data;
    passSize = data.size();
    return std::nullopt;
}

} // namespace

std::int64_t FitSearch::nextWidth(std::int64_t width, SizeLimit limit, std::size_t passSize) {
    const double ratio = static_cast<double>(limit.bytes) / static_cast<double>(std::max<std::size_t>(passSize, 1));
    const double factor = std::min(largestShrinkFactor, std::sqrt(ratio) * sizeMargin);
    return static_cast<std::int64_t>(static_cast<double>(width) * factor);
}

FitSearch::Result FitSearch::run(FitSteps& steps, ImageFormat format, SizeLimit limit) {
    for (int pass = 0; pass < passes; ++pass) {
        std::size_t passSize = 0;
        if (auto data = tryPass(steps, format, limit, passSize)) return {std::move(*data), format};
        const std::int64_t target = nextWidth(steps.width(), limit, passSize);
        if (target < smallestWidth) throw ConversionError::cannotFit(limit.title());
        steps.reload(target);
    }
    throw ConversionError::cannotFit(limit.title());
}

} // namespace ostrel

#include "image/FitSearch.h"

#include "vocabulary/ConversionError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ostrel {
namespace {

// A picture whose encoded size the test decides from the width it is decoded at and the quality.
// Its estimates are that size times `estimateError` (1: exact) unless `estimateRule` says otherwise,
// or absent when it is not `estimable`.
class FakeSteps final : public FitSteps {
public:
    using SizeRule = std::function<std::size_t(std::int64_t width, double quality)>;

    FakeSteps(std::int64_t width, SizeRule rule) : width_(width), rule_(std::move(rule)) {}

    std::int64_t width() const override { return width_; }

    Bytes encode(ImageFormat format, double quality) override {
        formats.push_back(format);
        qualities.push_back(quality);
        if (failEncoding) throw ConversionError::encodingFailed(std::string(title(format)));
        return Bytes(rule_(width_, quality), 0);
    }

    std::optional<std::size_t> estimate(ImageFormat format, double quality) override {
        estimates.push_back(quality);
        if (failEncoding) throw ConversionError::encodingFailed(std::string(title(format)));
        if (!estimable) return std::nullopt;
        if (estimateRule) return estimateRule(width_, quality);
        return static_cast<std::size_t>(static_cast<double>(rule_(width_, quality)) * estimateError);
    }

    void reload(std::int64_t maxWidth) override {
        reloads.push_back(maxWidth);
        width_ = maxWidth;
    }

    std::vector<ImageFormat> formats;
    std::vector<double> qualities;  // of the whole encodings
    std::vector<double> estimates;
    std::vector<std::int64_t> reloads;
    bool failEncoding = false;
    double estimateError = 1.0;
    SizeRule estimateRule;
    bool estimable = true;

private:
    std::int64_t width_;
    SizeRule rule_;
};

template <typename Action>
std::optional<ConversionError> failureOf(Action action) {
    try {
        action();
    } catch (const ConversionError& error) {
        return error;
    }
    return std::nullopt;
}

void expectQualities(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "attempt " << i;
}

TEST(FitSearchTest, APictureThatFitsAtOnceIsEncodedOnce) {
    FakeSteps png(1000, [](std::int64_t, double) { return 400'000; });
    const auto pngResult = FitSearch::run(png, ImageFormat::png, SizeLimit{500'000});
    EXPECT_EQ(pngResult.format, ImageFormat::png);
    EXPECT_EQ(pngResult.bytes.size(), 400'000u);
    expectQualities(png.qualities, {1.0});

    // Exactly at the limit fits.
    FakeSteps jpeg(1000, [](std::int64_t, double) { return 500'000; });
    jpeg.estimable = false;
    EXPECT_EQ(FitSearch::run(jpeg, ImageFormat::jpeg, SizeLimit{500'000}).format, ImageFormat::jpeg);
    expectQualities(jpeg.qualities, {0.92});
    EXPECT_TRUE(jpeg.reloads.empty());
}

// The answer of the search, and how many times the whole picture was encoded for it.
struct Found {
    std::size_t size;
    std::size_t wholeEncodings;
};

Found search(FakeSteps& steps, std::int64_t limit) {
    const auto result = FitSearch::run(steps, ImageFormat::jpeg, SizeLimit{limit});
    return {result.bytes.size(), steps.qualities.size()};
}

// A photo's JPEG: 1 000 000 bytes at 0.6, growing by e³ over one unit of quality (2.6 times at 0.92).
std::size_t photo(std::int64_t width, double quality) {
    const double area = std::pow(static_cast<double>(width) / 1000.0, 2);
    return static_cast<std::size_t>(std::lround(1e6 * area * std::exp(3.0 * (quality - 0.6))));
}

TEST(FitSearchTest, EstimatesSpareWholeEncodingsAndFindWhatTheWholeEncodingsWould) {
    struct Case {
        std::int64_t limit;
        double estimateError;
        std::size_t wholeEncodings;  // at most
    };
    const Case cases[] = {
        {2'000'000, 1.0, 2},  {2'000'000, 1.15, 3}, {2'000'000, 0.87, 3}, {1'500'000, 1.0, 2}, {1'500'000, 1.08, 2},
        {3'000'000, 1.0, 1},  {2'600'000, 1.0, 2},  {1'020'000, 1.0, 2},  {1'020'000, 1.2, 3}, {1'200'000, 0.8, 3},
    };
    for (const Case& c : cases) {
        // What whole encodings alone find.
        FakeSteps exact(1000, photo);
        exact.estimable = false;
        const Found expected = search(exact, c.limit);

        FakeSteps steps(1000, photo);
        steps.estimateError = c.estimateError;
        const Found found = search(steps, c.limit);
        EXPECT_EQ(found.size, expected.size) << "limit " << c.limit << ", estimates off by " << c.estimateError;
        EXPECT_LE(found.wholeEncodings, c.wholeEncodings) << "limit " << c.limit << ", estimates off by " << c.estimateError;
        EXPECT_TRUE(steps.reloads.empty());
    }
}

TEST(FitSearchTest, AnEstimateFarOffNeverLetsTooLargeAPictureThrough) {
    // The estimates say everything fits by far: whole encodings show otherwise.
    FakeSteps flattering(1000, photo);
    flattering.estimateError = 0.3;
    EXPECT_LE(search(flattering, 2'000'000).size, 2'000'000u);
    // They say nothing fits: what is found, smaller or not, still fits.
    FakeSteps gloomy(1000, photo);
    gloomy.estimateError = 3.0;
    EXPECT_LE(search(gloomy, 2'000'000).size, 2'000'000u);
    // They follow no rule at all.
    FakeSteps wild(1000, photo);
    wild.estimateRule = [](std::int64_t, double quality) { return quality < 0.7 ? std::size_t{9'000'000} : std::size_t{10}; };
    EXPECT_LE(search(wild, 2'000'000).size, 2'000'000u);
}

TEST(FitSearchTest, JPEGQualityIsSearchedBetweenLowAndHigh) {
    // 1000 bytes per unit of quality; the limit of 800 lies between 0.6 and 0.92. Without estimates
    // every step of the search is a whole encoding.
    FakeSteps steps(1000, [](std::int64_t, double quality) { return static_cast<std::size_t>(std::lround(quality * 1000)); });
    steps.estimable = false;
    const auto result = FitSearch::run(steps, ImageFormat::jpeg, SizeLimit{800});
    // 0.92 and 0.6 first, then five halvings: 0.76 fits, 0.84 not, 0.80 fits, 0.82 not, 0.81 not.
    expectQualities(steps.qualities, {0.92, 0.6, 0.76, 0.84, 0.80, 0.82, 0.81});
    EXPECT_EQ(result.bytes.size(), 800u);
    EXPECT_TRUE(steps.reloads.empty());

    // Only 0.6 fits: the halvings all fail and 0.6's data is the answer.
    FakeSteps tight(1000, [](std::int64_t, double quality) { return quality <= 0.6 ? std::size_t{600} : std::size_t{700}; });
    tight.estimable = false;
    EXPECT_EQ(FitSearch::run(tight, ImageFormat::jpeg, SizeLimit{650}).bytes.size(), 600u);
    EXPECT_EQ(tight.qualities.size(), 7u);
}

TEST(FitSearchTest, NextWidthShrinksByTheSquareRootWithAMarginAndAtLeastATenth) {
    struct Case {
        std::int64_t width;
        std::int64_t limit;
        std::size_t passSize;
        std::int64_t next;
    };
    const Case cases[] = {
        {4000, 1'000'000, 4'000'000, 1900},  // √0.25 × 0.95 = 0.475
        {4000, 1'000'000, 1'100'000, 3600},  // √0.909… × 0.95 ≈ 0.906, held to 0.9
        {4000, 1'000'000, 1'000'001, 3600},
        {1000, 500'000, 50'000'000, 95},     // √0.01 × 0.95 = 0.095
        {333, 1'000, 1'001, 299},            // 299.7 cut toward zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitSearch::nextWidth(c.width, SizeLimit{c.limit}, c.passSize), c.next)
            << c.width << " " << c.limit << " " << c.passSize;
    }
}

TEST(FitSearchTest, ShrinksThePictureUntilItFits) {
    // The size grows with the area: a 4000-pixel-wide picture at 0.6 takes 4 000 000 bytes.
    FakeSteps steps(4000, [](std::int64_t width, double quality) {
        const double area = std::pow(static_cast<double>(width) / 4000.0, 2);
        return static_cast<std::size_t>(4'000'000.0 * area * quality / 0.6);
    });
    const auto result = FitSearch::run(steps, ImageFormat::jpeg, SizeLimit{1'000'000});
    EXPECT_EQ(steps.reloads, (std::vector<std::int64_t>{1900}));
    EXPECT_LE(result.bytes.size(), 1'000'000u);
    EXPECT_EQ(result.format, ImageFormat::jpeg);
    // Every attempt was JPEG.
    EXPECT_EQ(std::count(steps.formats.begin(), steps.formats.end(), ImageFormat::jpeg),
              static_cast<std::ptrdiff_t>(steps.formats.size()));
}

TEST(FitSearchTest, GivesUpBelowTheSmallestWidthOrAfterTenPasses) {
    // 300 pixels wide and a hundred times too large: the next width would be 28, below 200.
    FakeSteps small(300, [](std::int64_t, double) { return 50'000'000; });
    EXPECT_EQ(failureOf([&] { FitSearch::run(small, ImageFormat::png, SizeLimit{500'000}); }),
              ConversionError::cannotFit("500 KB"));
    EXPECT_TRUE(small.reloads.empty());

    // A picture that never gets smaller, however narrow: ten passes, then no more.
    FakeSteps stubborn(1'000'000, [](std::int64_t, double) { return 2'000'000; });
    EXPECT_EQ(failureOf([&] { FitSearch::run(stubborn, ImageFormat::png, SizeLimit{1'000'000}); }),
              ConversionError::cannotFit("1 MB"));
    EXPECT_EQ(stubborn.qualities.size(), 10u);
    EXPECT_EQ(stubborn.reloads.size(), 10u);
    EXPECT_EQ(stubborn.reloads.front(), 671'751);  // √0.5 × 0.95 = 0.6717…
}

TEST(FitSearchTest, EncodingFailuresEndTheSearch) {
    FakeSteps steps(1000, [](std::int64_t, double) { return 1; });
    steps.failEncoding = true;
    EXPECT_EQ(failureOf([&] { FitSearch::run(steps, ImageFormat::jpeg, SizeLimit{500'000}); }),
              ConversionError::encodingFailed("JPG"));
    EXPECT_EQ(steps.estimates.size(), 1u);
    EXPECT_TRUE(steps.qualities.empty());
}

} // namespace
} // namespace ostrel

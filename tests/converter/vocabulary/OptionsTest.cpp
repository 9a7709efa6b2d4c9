// The small value types of the vocabulary: raw values, titles and the facts each case carries.
#include "vocabulary/AudioFormat.h"
#include "vocabulary/DocumentFormat.h"
#include "vocabulary/DocumentOutput.h"
#include "vocabulary/ImageFormat.h"
#include "vocabulary/InputKind.h"
#include "vocabulary/JPEGQuality.h"
#include "vocabulary/OfferGroup.h"
#include "vocabulary/SVGScale.h"
#include "vocabulary/SizeLimit.h"
#include "vocabulary/VideoSize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

TEST(InputKindTest, RawValuesInOrderAndExact) {
    // These strings must match letter for letter and stay in the same order as allInputKinds,
    // because the loop pairs them by index.
    const std::vector<std::string_view> raw{"image", "svg", "pdf", "video", "audio", "document"};
    // ASSERT rather than EXPECT: a length mismatch has to stop the test before the loop indexes
    // past the end of the shorter list.
    ASSERT_EQ(allInputKinds.size(), raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(rawValue(allInputKinds[i]), raw[i]);
        EXPECT_EQ(inputKindFromRawValue(raw[i]), allInputKinds[i]);
    }
    // Parsing is case-sensitive, and an unknown or empty string gives an absent value instead of a
    // fallback kind.
    for (std::string_view bad : {"Image", "SVG", "movie", ""}) EXPECT_EQ(inputKindFromRawValue(bad), std::nullopt);
}

TEST(ImageFormatTest, TableOfFacts) {
    // One row holds everything a format must report. The names differ from column to column: jpeg
    // has raw value "jpeg", extension "jpg" and title "JPG", so no column can be derived from
    // another.
    struct Row {
        ImageFormat format;
        std::string_view raw, identifier, extension, title;
        bool keepsTransparency, isLossy;
    };
    const std::vector<Row> rows{
        {ImageFormat::jpeg, "jpeg", "public.jpeg", "jpg", "JPG", false, true},
        {ImageFormat::png, "png", "public.png", "png", "PNG", true, false},
        {ImageFormat::heic, "heic", "public.heic", "heic", "HEIC", true, true},
        {ImageFormat::tiff, "tiff", "public.tiff", "tiff", "TIFF", true, false},
    };
    ASSERT_EQ(allImageFormats.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Adds the raw value to each failure message below, since the loop index alone would not
        // say which format failed.
        SCOPED_TRACE(std::string(row.raw));
        EXPECT_EQ(allImageFormats[i], row.format);
        EXPECT_EQ(rawValue(row.format), row.raw);
        EXPECT_EQ(imageFormatFromRawValue(row.raw), row.format);
        EXPECT_EQ(typeIdentifier(row.format), row.identifier);
        // The identifier has to map back to the same format, so two formats can't share one.
        EXPECT_EQ(imageFormatFromTypeIdentifier(row.identifier), row.format);
        EXPECT_EQ(fileExtension(row.format), row.extension);
        EXPECT_EQ(title(row.format), row.title);
        EXPECT_EQ(keepsTransparency(row.format), row.keepsTransparency);
        EXPECT_EQ(isLossy(row.format), row.isLossy);
    }
}

TEST(ImageFormatTest, TypeIdentifierMustMatchExactly) {
    // Near misses must be absent too: different case, a leading space, the extension used in place
    // of the type name, and a well-formed identifier for a format that isn't in the table.
    for (std::string_view other : {"public.HEIC", "Public.jpeg", "public.jpg", "com.compuserve.gif", " public.png", ""}) {
        EXPECT_EQ(imageFormatFromTypeIdentifier(other), std::nullopt) << other;
    }
    EXPECT_EQ(imageFormatFromRawValue("JPEG"), std::nullopt);
    // "jpg" is the file extension and not the raw value, so the two can't be swapped when parsing.
    EXPECT_EQ(imageFormatFromRawValue("jpg"), std::nullopt);
}

TEST(JPEGQualityTest, ValuesTitlesAndDefault) {
    struct Row {
        JPEGQuality quality;
        std::string_view raw;
        double value;
        std::string_view title;
    };
    // The rows run from the highest value to the lowest, 0.95, 0.85, 0.7, and allJPEGQualities
    // must list them in that order.
    const std::vector<Row> rows{{JPEGQuality::best, "best", 0.95, "Best"},
                                {JPEGQuality::good, "good", 0.85, "Good"},
                                {JPEGQuality::small, "small", 0.7, "Small"}};
    ASSERT_EQ(allJPEGQualities.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(allJPEGQualities[i], rows[i].quality);
        EXPECT_EQ(rawValue(rows[i].quality), rows[i].raw);
        EXPECT_EQ(jpegQualityFromRawValue(rows[i].raw), rows[i].quality);
        // Compares doubles with a tolerance of a few units in the last place rather than bit for
        // bit.
        EXPECT_DOUBLE_EQ(value(rows[i].quality), rows[i].value);
        EXPECT_EQ(title(rows[i].quality), rows[i].title);
    }
    EXPECT_EQ(defaultJPEGQuality, JPEGQuality::good);
    EXPECT_EQ(jpegQualityFromRawValue("Best"), std::nullopt);
}

TEST(SVGScaleTest, RawValuesTitlesAndDefault) {
    // Comparing whole arrays fixes the number of scales as well as their order.
    EXPECT_EQ(allSVGScales, (std::array{SVGScale::x1, SVGScale::x2, SVGScale::x4}));
    // The sign is spelled as its two UTF-8 bytes, C3 97, so the expected title doesn't depend on
    // how the source file is encoded.
    EXPECT_EQ(title(SVGScale::x1), "1\xC3\x97");  // U+00D7 MULTIPLICATION SIGN
    EXPECT_EQ(title(SVGScale::x2), "2\xC3\x97");
    EXPECT_EQ(title(SVGScale::x4), "4\xC3\x97");
    // The result is dereferenced unchecked, which is valid only because 1, 2 and 4 are all known
    // scales.
    for (int raw : {1, 2, 4}) EXPECT_EQ(rawValue(*svgScaleFromRawValue(raw)), raw);
    // 3 is refused although it lies between known scales: the number is looked up, not rounded or
    // clamped.
    for (int raw : {0, 3, 8, -1}) EXPECT_EQ(svgScaleFromRawValue(raw), std::nullopt) << raw;
    EXPECT_EQ(defaultSVGScale, SVGScale::x2);
}

TEST(SizeLimitTest, TitlesUseIntegerDivision) {
    // From 1,000,000 bytes up the title counts in MB, below that in KB, with 1 KB as 1,000 bytes.
    // Division drops the remainder: 1,500,000 / 1,000,000 gives "1 MB", 999,999 / 1,000 gives "999
    // KB", and 500 / 1,000 gives "0 KB".
    const std::vector<std::pair<std::int64_t, std::string>> rows{
        {5'000'000, "5 MB"}, {2'000'000, "2 MB"}, {1'000'000, "1 MB"}, {500'000, "500 KB"},
        {999'999, "999 KB"}, {1'500'000, "1 MB"}, {500, "0 KB"},       {0, "0 KB"},
    };
    for (const auto& [bytes, title] : rows) EXPECT_EQ(SizeLimit{bytes}.title(), title) << bytes;

    // Collecting the titles checks the number of presets, their order from largest to smallest and
    // their wording in one comparison.
    std::vector<std::string> presetTitles;
    for (const SizeLimit& limit : SizeLimit::presets()) presetTitles.push_back(limit.title());
    EXPECT_EQ(presetTitles, (std::vector<std::string>{"5 MB", "2 MB", "1 MB", "500 KB"}));
}

TEST(VideoSizeTest, FactsAndTitles) {
    EXPECT_EQ(allVideoSizes, (std::array{VideoSize::p1080, VideoSize::p720}));
    EXPECT_EQ(longSide(VideoSize::p1080), 1920);
    EXPECT_EQ(shortSide(VideoSize::p1080), 1080);
    EXPECT_EQ(longSide(VideoSize::p720), 1280);
    EXPECT_EQ(shortSide(VideoSize::p720), 720);
    EXPECT_EQ(title(VideoSize::p1080), "1080p");
    EXPECT_EQ(title(VideoSize::p720), "720p");
    // The raw value is the short side, so 720 finds p720, while 480 belongs to no size.
    EXPECT_EQ(videoSizeFromRawValue(720), VideoSize::p720);
    EXPECT_EQ(videoSizeFromRawValue(480), std::nullopt);
}

TEST(VideoSizeTest, IsSmallerComparesLongAndShortSidesStrictly) {
    struct Row {
        VideoSize size;
        PictureSize picture;
        bool smaller;
    };
    // The picture's longer side is compared with the long side and its shorter side with the short
    // side, so turning a picture changes nothing: 1080 x 1920 fits p1080 just as 1920 x 1080 does.
    // One side over is enough. 721 x 721 is well under 1280 on the long side, but 721 > 720 makes
    // p720 smaller. Equal sides don't count, and a fraction does, as 1280.5 > 1280 shows.
    const std::vector<Row> rows{
        {VideoSize::p1080, {1920, 1080}, false}, {VideoSize::p1080, {1080, 1920}, false},
        {VideoSize::p1080, {1920, 1081}, true},  {VideoSize::p1080, {2000, 500}, true},
        {VideoSize::p1080, {1081, 1921}, true},  {VideoSize::p1080, {1280, 720}, false},
        {VideoSize::p720, {1280, 720}, false},   {VideoSize::p720, {1280.5, 720}, true},
        {VideoSize::p720, {721, 721}, true},     {VideoSize::p720, {640, 1280}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isSmaller(row.size, row.picture), row.smaller)
            << title(row.size) << " vs " << row.picture.width << "x" << row.picture.height;
    }
}

TEST(AudioFormatTest, TitlesAndExtensions) {
    const std::vector<std::tuple<AudioFormat, std::string_view, std::string_view>> rows{
        {AudioFormat::m4a, "M4A", "m4a"}, {AudioFormat::wav, "WAV", "wav"}, {AudioFormat::aiff, "AIFF", "aiff"}};
    ASSERT_EQ(allAudioFormats.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The trailing underscore keeps the bound name from hiding the title() function called
        // below.
        const auto& [format, title_, extension] = rows[i];
        EXPECT_EQ(allAudioFormats[i], format);
        EXPECT_EQ(title(format), title_);
        EXPECT_EQ(fileExtension(format), extension);
        // Goes out to the raw value and back, so this holds whatever the raw strings are; the
        // "M4A" check after the loop shows that the title isn't accepted as one.
        EXPECT_EQ(audioFormatFromRawValue(rawValue(format)), format);
    }
    EXPECT_EQ(audioFormatFromRawValue("M4A"), std::nullopt);
}

TEST(DocumentOutputTest, TitlesExtensionsAndReadableTypes) {
    EXPECT_EQ(rawValue(DocumentOutput::plainText), "plainText");
    EXPECT_EQ(title(DocumentOutput::pdf), "PDF");
    EXPECT_EQ(title(DocumentOutput::plainText), "Text");
    EXPECT_EQ(fileExtension(DocumentOutput::pdf), "pdf");
    EXPECT_EQ(fileExtension(DocumentOutput::plainText), "txt");
    // The raw value has a capital T, "plainText", so the all-lowercase spelling is not found.
    EXPECT_EQ(documentOutputFromRawValue("plaintext"), std::nullopt);
    // The array type includes its length, so adding a fifth readable type stops this from
    // compiling until the list here is updated.
    EXPECT_EQ(DocumentFormat::readableTypes,
              (std::array<std::string_view, 4>{"org.openxmlformats.wordprocessingml.document", "com.microsoft.word.doc",
                                               "public.rtf", "public.html"}));
}

TEST(OfferGroupTest, RowsInOrderWithTitles) {
    const std::vector<std::string_view> titles{"Convert to", "Each to",    "Combine",      "Pages to",
                                               "Sound only", "Video size", "Max file size"};
    ASSERT_EQ(allOfferGroups.size(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // Raw values are the positions 0 to 6, so inserting or moving a group changes the numbers
        // of those after it.
        EXPECT_EQ(rawValue(allOfferGroups[i]), static_cast<int>(i));
        EXPECT_EQ(title(allOfferGroups[i]), titles[i]);
        EXPECT_EQ(offerGroupFromRawValue(static_cast<int>(i)), allOfferGroups[i]);
        if (i > 0) {
            // Groups can be compared with <, and that order must agree with the order of the list.
            // The first entry has no predecessor and is skipped.
            EXPECT_LT(allOfferGroups[i - 1], allOfferGroups[i]);
        }
    }
    // With seven groups numbered from 0, 7 is the first number past the end.
    EXPECT_EQ(offerGroupFromRawValue(7), std::nullopt);
    // The argument is a file count: one file is offered "Convert to", two are offered "Each to".
    EXPECT_EQ(perFileGroup(1), OfferGroup::to);
    EXPECT_EQ(perFileGroup(2), OfferGroup::eachTo);
}

} // namespace
} // namespace ostrel

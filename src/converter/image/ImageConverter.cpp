#include "image/ImageConverter.h"

#include "image/EncodingSample.h"
#include "image/ImagePipeline.h"
#include "base/FileBytes.h"
#include "output/OutputWriter.h"
#include "registry/RunEach.h"
#include "text/AsciiCase.h"
#include "vocabulary/ConversionError.h"
#include "vocabulary/FileNames.h"

#include <vips/vips.h>

#include <algorithm>
#include <optional>
#include <set>
#include <system_error>

namespace ostrel {

namespace {

// The pixels to encode: as decoded when they have no alpha, or when the file declares alpha and the
// format keeps it; otherwise flattened onto white.
Image pixelsToEncode(const Image& image, bool declaresAlpha, ImageFormat format) {
    if (!image.hasAlpha() || (declaresAlpha && keepsTransparency(format))) return image;
    auto flat = ImagePipeline::flattenedOnWhite(image);
    if (!flat) throw ConversionError::encodingFailed(std::string(title(format)));
    return *flat;
}

// The pixels and the properties to encode them with.
std::pair<Image, ImageProperties> prepared(const Image& image, bool declaresAlpha, const ImageProperties& properties,
                                           ImageFormat format, double quality) {
    Image pixels = pixelsToEncode(image, declaresAlpha, format);
    ImageProperties output = ImagePipeline::outputProperties(properties, pixels.width(), pixels.height(), format, quality);
    return {std::move(pixels), std::move(output)};
}

// The pipeline's decode and encode of one file, for the size search. A picture whose decoded pixels
// would pass the budget of held pixels is not kept between the encodings: each decodes it again
// while it reads it, so that a 16-bit picture of 16384 × 16384 pixels takes megabytes, not gigabytes.
class PipelineFitSteps final : public FitSteps {
public:
    PipelineFitSteps(std::filesystem::path file, std::int64_t heldBytes) : file_(std::move(file)), heldBytes_(heldBytes) {
        decode(std::nullopt);
        declaresAlpha_ = picture_.hasAlpha();
    }

    bool declaresAlpha() const { return declaresAlpha_; }

    std::int64_t width() const override { return picture_.image.width(); }

    Bytes encode(ImageFormat format, double quality) override {
        if (held_) return ImageConverter::encode(picture_.image, declaresAlpha_, picture_.properties, format, quality);
        const ImagePipeline::Loaded again = ImagePipeline::open(file_, maxWidth_);
        try {
            return ImageConverter::encode(again.image, declaresAlpha_, picture_.properties, format, quality);
        } catch (const ConversionError& error) {
            // A damaged file shows up as a failed encoding; decoding it alone tells the two apart.
            if (error.caseOf() == ConversionError::Case::encodingFailed) ImagePipeline::checkDecodes(file_);
            throw;
        }
    }

    // The sample's encoding grown to the whole picture, with the metadata the whole one carries. Only
    // a picture held in memory is sampled: reading bands of one decoded anew for each try would cost
    // what the whole encoding costs.
    std::optional<std::size_t> estimate(ImageFormat format, double quality) override {
        if (!held_) return std::nullopt;
        if (!sample_) sample_ = EncodingSample::of(picture_.image);
        if (!sample_->picture) return std::nullopt;
        const Bytes data = ImageConverter::encode(sample_->picture, declaresAlpha_, {}, format, quality);
        return static_cast<std::size_t>(static_cast<double>(data.size()) * sample_->scale) + metadataBytes();
    }

    void reload(std::int64_t maxWidth) override { decode(maxWidth); }

private:
    void decode(std::optional<std::int64_t> maxWidth) {
        sample_.reset();
        maxWidth_ = maxWidth;
        picture_ = ImagePipeline::open(file_, maxWidth);
        held_ = picture_.image.bytes() <= heldBytes_;
        if (held_) picture_ = ImagePipeline::load(file_, maxWidth);
    }

    // The bytes of the metadata blocks and the colour profile the whole picture is written with.
    std::size_t metadataBytes() const {
        std::size_t total = 0;
        for (const auto& [key, value] : picture_.properties.values()) {
            if (const Bytes* block = std::get_if<Bytes>(&value)) total += block->size();
        }
        const void* profile = nullptr;
        std::size_t length = 0;
        if (vips_image_get_typeof(picture_.image.vips(), VIPS_META_ICC_NAME) &&
            vips_image_get_blob(picture_.image.vips(), VIPS_META_ICC_NAME, &profile, &length) == 0) {
            total += length;
        }
        return total;
    }

    std::filesystem::path file_;
    std::int64_t heldBytes_;
    std::optional<std::int64_t> maxWidth_;
    ImagePipeline::Loaded picture_;  // in memory when `held_`, else only its header is read
    bool held_ = false;
    bool declaresAlpha_ = false;
    std::optional<EncodingSample> sample_;
};

// " under 5MB": the limit's title without its spaces, after a space.
std::string sizeSuffix(SizeLimit limit) {
    std::string title = limit.title();
    std::erase(title, ' ');
    return " under " + title;
}

} // namespace

std::vector<ConversionOffer> ImageConverter::offers(const std::vector<InputFile>& files, std::stop_token) const {
    if (files.empty()) return {};
    const OfferGroup group = perFileGroup(files.size());
    const bool onlyImages =
        std::all_of(files.begin(), files.end(), [](const InputFile& file) { return file.kind == InputKind::image; });
    if (!onlyImages) return {ConversionOffer(Conversion::convert(ImageFormat::png), group, "PNG")};

    std::set<std::string> types;
    std::int64_t largest = 0;
    for (const InputFile& file : files) {
        types.insert(file.typeIdentifier);
        largest = std::max(largest, file.byteCount());
    }
    std::vector<ConversionOffer> result;
    if (types != std::set<std::string>{std::string(typeIdentifier(ImageFormat::jpeg))}) {
        result.emplace_back(Conversion::convert(ImageFormat::jpeg), group, std::string(title(ImageFormat::jpeg)));
    }
    if (types != std::set<std::string>{std::string(typeIdentifier(ImageFormat::png))}) {
        result.emplace_back(Conversion::convert(ImageFormat::png), group, std::string(title(ImageFormat::png)));
    }
    for (const SizeLimit& limit : SizeLimit::presets()) {
        if (limit.bytes < largest) result.emplace_back(Conversion::fitUnder(limit), OfferGroup::maxSize, limit.title());
    }
    return result;
}

bool ImageConverter::handles(const Conversion& conversion) const {
    return conversion.caseOf() == Conversion::Case::convert || conversion.caseOf() == Conversion::Case::fitUnder;
}

ConversionOutcome ImageConverter::run(const Conversion& conversion, const std::vector<InputFile>& files,
                                      const ConversionSettings& settings, const ProgressCallback& progress,
                                      std::stop_token stop) const {
    // Each file is decoded and encoded in one piece, so there is no progress within a file and a file
    // under way is finished before a cancellation is seen.
    return runEach(
        files, progress,
        [&](const InputFile& file, const FractionCallback&) { return convert(file, conversion, settings); }, stop);
}

std::filesystem::path ImageConverter::convert(const InputFile& file, const Conversion& conversion,
                                              const ConversionSettings& settings) const {
    const std::filesystem::path folder = OutputWriter::directory(file.url, settings.destination);
    const OutputWriter writer;

    if (auto format = conversion.imageFormat(); format && conversion.caseOf() == Conversion::Case::convert) {
        const double quality = value(settings.quality);
        const auto write = [&](const Image& image, bool declaresAlpha, const ImageProperties& properties) {
            return writer.write(
                [&](const OutputWriter::Sink& sink) { encode(image, declaresAlpha, properties, *format, quality, sink); },
                file.baseName(), fileExtension(*format), folder);
        };
        if (file.kind == InputKind::svg) {
            return write(ImagePipeline::loadSVG(file.url, rawValue(settings.svgScale)), true, ImageProperties{});
        }
        // The pixels stream from the file into the new one, so a damaged file shows up as a failed
        // encoding; decoding it alone tells the two apart.
        const auto opened = ImagePipeline::open(file.url);
        try {
            return write(opened.image, opened.hasAlpha(), opened.properties);
        } catch (const ConversionError& error) {
            if (error.caseOf() == ConversionError::Case::encodingFailed) ImagePipeline::checkDecodes(file.url);
            throw;
        }
    }

    const auto limit = conversion.sizeLimit();
    if (!limit) throw std::invalid_argument("the image converter performs convert and fitUnder only");
    Bytes bytes;
    std::string extension;
    if (limit->bytes < file.byteCount()) {
        auto fitted = fit(file.url, *limit);
        bytes = std::move(fitted.bytes);
        extension = fileExtension(fitted.format);
    } else {
        // Already small enough: the same bytes under the new name. A FIFO or a device is no picture.
        try {
            bytes = readFileBytes(file.url);
        } catch (const std::system_error& error) {
            if (error.code() == std::errc::invalid_argument) {
                throw ConversionError::unreadableImage().withDetail("not a regular file");
            }
            throw;
        }
        extension = asciiLowercase(pathExtension(lastPathComponent(file.url)));
    }
    return writer.write(bytes, OutputName(file.baseName(), sizeSuffix(*limit)), extension, folder);
}

void ImageConverter::encode(const Image& image, bool declaresAlpha, const ImageProperties& properties,
                            ImageFormat format, double quality, const ImagePipeline::ByteSink& sink) {
    const auto [pixels, output] = prepared(image, declaresAlpha, properties, format, quality);
    ImagePipeline::encode(pixels, output, format, sink);
}

Bytes ImageConverter::encode(const Image& image, bool declaresAlpha, const ImageProperties& properties,
                             ImageFormat format, double quality, ImagePipeline::Effort effort) {
    const auto [pixels, output] = prepared(image, declaresAlpha, properties, format, quality);
    return ImagePipeline::encode(pixels, output, format, effort);
}

FitSearch::Result ImageConverter::fit(const std::filesystem::path& file, SizeLimit limit, std::int64_t heldBytes) {
    PipelineFitSteps steps(file, heldBytes);
    const ImageFormat format = steps.declaresAlpha() ? ImageFormat::png : ImageFormat::jpeg;
    return FitSearch::run(steps, format, limit);
}

} // namespace ostrel

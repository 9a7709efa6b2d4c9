#pragma once

#include "image/DecodeGeometry.h"
#include "image/FitSearch.h"
#include "image/Image.h"
#include "image/ImagePipeline.h"
#include "image/ImageProperties.h"
#include "registry/FileConverter.h"

#include <filesystem>

namespace ostrel {

// Converts each image to JPG or PNG (HEIC and TIFF too, though nothing offers them), draws each SVG
// to a PNG at the chosen scale, and shrinks images until their files are no larger than a chosen size.
// Every decode goes through the image pipeline; every file is written under a free name, complete or
// not at all.
class ImageConverter final : public FileConverter {
public:
    ImageConverter() = default;

    const InputKindSet& accepts() const override { return accepts_; }
    std::vector<ConversionOffer> offers(const std::vector<InputFile>& files, std::stop_token stop) const override;
    bool handles(const Conversion& conversion) const override;
    ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files,
                          const ConversionSettings& settings, const ProgressCallback& progress,
                          std::stop_token stop) const override;

    // Converts one file (`convert` or `fitUnder`) and returns the file written; throws the
    // file's ConversionError, or a std::system_error when a small-enough file cannot be read back.
    std::filesystem::path convert(const InputFile& file, const Conversion& conversion,
                                  const ConversionSettings& settings) const;

    // The file's picture encoded in at most `limit` bytes: PNG when it has alpha, else JPEG. A
    // decoded picture of more than `heldBytes` is decoded again for each encoding instead of being
    // kept in memory.
    static FitSearch::Result fit(const std::filesystem::path& file, SizeLimit limit,
                                 std::int64_t heldBytes = DecodeGeometry::maxHeldBytes);

    // `image` encoded in `format` with the properties of its file: the pixels stay as they are when
    // they have no alpha, or when the file declares alpha and the format keeps it; otherwise they are
    // flattened onto white. `effort` trades size for time (ImagePipeline::Effort). Throws
    // ConversionError::encodingFailed with the format's title.
    static Bytes encode(const Image& image, bool declaresAlpha, const ImageProperties& properties, ImageFormat format,
                        double quality, ImagePipeline::Effort effort = ImagePipeline::Effort::smallest);
    // The same, handing the bytes to `sink` as they are made.
    static void encode(const Image& image, bool declaresAlpha, const ImageProperties& properties, ImageFormat format,
                       double quality, const ImagePipeline::ByteSink& sink);

private:
    InputKindSet accepts_{InputKind::image, InputKind::svg};
};

} // namespace ostrel

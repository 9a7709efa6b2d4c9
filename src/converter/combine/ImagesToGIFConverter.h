#pragma once

#include "combine/GIFCanvas.h"
#include "image/Image.h"
#include "image/RGBAThumbnail.h"
#include "output/FileSystemCalls.h"
#include "registry/FileConverter.h"

namespace ostrel {

// Makes one endlessly looping animated GIF from two or more selected images, one frame per readable
// image in selection order, each shown for half a second. Every picture is fitted into one canvas
// (the largest picture, at most 1200 pixels on its long side) on white and centred. The GIF bears
// the first file's name and goes where the first file's output goes.
class ImagesToGIFConverter final : public FileConverter {
public:
    // Seconds each picture is shown.
    static constexpr double frameDelay = 0.5;
    static constexpr int maxSide = GIFCanvas::maxSide;

    explicit ImagesToGIFConverter(const FileSystemCalls& calls = FileSystemCalls::system()) : calls_(&calls) {}

    const InputKindSet& accepts() const override;
    std::vector<ConversionOffer> offers(const std::vector<InputFile>& files, std::stop_token stop) const override;
    bool handles(const Conversion& conversion) const override;
    ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files,
                          const ConversionSettings& settings, const ProgressCallback& progress,
                          std::stop_token stop) const override;

    // The canvas for pictures of `sizes` (see GIFCanvas::forPictures).
    static GIFCanvas canvasSize(const std::vector<PictureSize>& sizes) { return GIFCanvas::forPictures(sizes); }

    // One opaque frame of the canvas size: white, with `picture` fitted and centred on it (enlarged
    // when small; transparent parts show the white). The drawn rectangle is brought to whole pixels,
    // as a GIF has no others. Throws encodingFailed("GIF") when it cannot be made.
    static RGBAImage frame(const Image& picture, const GIFCanvas& canvas);

private:
    const FileSystemCalls* calls_;
};

} // namespace ostrel

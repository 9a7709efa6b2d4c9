#pragma once

#include "combine/PDFPageImage.h"
#include "combine/PageSize.h"
#include "output/FileSystemCalls.h"
#include "registry/FileConverter.h"

namespace ostrel {

// Puts every selected image into one PDF, one page per image in selection order, each page the size
// of its picture at the resolution the picture records. JPEG files that need no turning go into the
// document as they are; transparent pictures stay lossless; every other picture is re-encoded as
// JPEG at the chosen quality. The PDF bears the first file's name and goes where the first file's
// output goes.
class ImagesToPDFConverter final : public FileConverter {
public:
    explicit ImagesToPDFConverter(const FileSystemCalls& calls = FileSystemCalls::system()) : calls_(&calls) {}

    const InputKindSet& accepts() const override;
    std::vector<ConversionOffer> offers(const std::vector<InputFile>& files, std::stop_token stop) const override;
    bool handles(const Conversion& conversion) const override;
    ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files,
                          const ConversionSettings& settings, const ProgressCallback& progress,
                          std::stop_token stop) const override;

    // One file's page: its picture and the page size in points.
    struct Page {
        PDFPageImage image;
        PageSize size;
    };

    // The page for `file` at JPEG quality `quality` (0…1). Throws the file's ConversionError:
    // unreadableImage when it cannot be read (or would need an unbounded bitmap or page),
    // encodingFailed("JPG") or encodingFailed("PDF") when its picture cannot be prepared.
    static Page pageImage(const InputFile& file, double quality);

    // Whether `file`'s picture may be re-encoded as JPEG at the chosen quality, as far as its header
    // tells: not when it is an upright JPEG of grey or colour (which goes in as it is) or a
    // transparent picture (which stays lossless). An offer for files none of which may be leaves
    // the quality choice out.
    static bool mayBecomeJPEG(const InputFile& file);

    // The document's creator.
    static constexpr const char* creator = "Ostrel";

private:
    const FileSystemCalls* calls_;
};

} // namespace ostrel

#include "combine/ImagesToPDFConverter.h"

#include "combine/ColourProfile.h"
#include "combine/JPEGStream.h"
#include "combine/LosslessPicture.h"
#include "combine/PDFDocumentWriter.h"
#include "combine/PictureHeader.h"
#include "image/ImagePipeline.h"
#include "base/FileBytes.h"
#include "output/OutputWriter.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <algorithm>
#include <system_error>

namespace ostrel {

namespace {

// The whole file, or absent when it cannot be read.
std::optional<Bytes> readWholeFile(const std::filesystem::path& file) {
    try {
        return readFileBytes(file);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// The file's own JPEG data as the page's picture, when the file is a JPEG that needs no turning and
// a PDF can show as it is.
std::optional<PDFPageImage> passedThrough(const InputFile& file, const PictureHeader& header) {
    if (file.typeIdentifier != "public.jpeg" || header.orientation != 1) return std::nullopt;
    std::optional<Bytes> bytes = readWholeFile(file.url);
    if (!bytes) return std::nullopt;
    const auto stream = JPEGStream::inspect(*bytes);
    if (!stream) return std::nullopt;
    PDFPageImage image;
    image.encoding = PDFPageImage::Encoding::jpeg;
    image.width = stream->width;
    image.height = stream->height;
    image.components = stream->components;
    image.data = std::move(*bytes);
    image.colourProfile = header.colourProfile;
    return image;
}

// An opaque picture re-encoded as JPEG at `quality`.
PDFPageImage reencoded(Image picture, double quality) {
    if (picture.hasAlpha()) {
        std::optional<Image> flat = ImagePipeline::flattenedOnWhite(picture);
        if (!flat) throw ConversionError::encodingFailed("JPG");
        picture = *flat;
    }
    const ImageProperties properties =
        ImagePipeline::outputProperties({}, picture.width(), picture.height(), ImageFormat::jpeg, quality);
    Bytes jpeg = ImagePipeline::encode(picture, properties, ImageFormat::jpeg);
    const auto stream = JPEGStream::inspect(jpeg);
    if (!stream) throw ConversionError::encodingFailed("PDF");
    PDFPageImage image;
    image.encoding = PDFPageImage::Encoding::jpeg;
    image.width = stream->width;
    image.height = stream->height;
    image.components = stream->components;
    image.data = std::move(jpeg);
    image.colourProfile = colourProfileOf(picture.vips());
    return image;
}

} // namespace

const InputKindSet& ImagesToPDFConverter::accepts() const {
    static const InputKindSet kinds{InputKind::image};
    return kinds;
}

std::vector<ConversionOffer> ImagesToPDFConverter::offers(const std::vector<InputFile>& files, std::stop_token stop) const {
    ConversionOffer offer = files.size() == 1 ? ConversionOffer(Conversion::combinePDF(), OfferGroup::to, "PDF")
                                              : ConversionOffer(Conversion::combinePDF(), OfferGroup::combine, "One PDF");
    const bool quality = std::any_of(files.begin(), files.end(), [&stop](const InputFile& file) {
        return stop.stop_requested() || mayBecomeJPEG(file);
    });
    return {quality ? offer : offer.withoutQuality()};
}

bool ImagesToPDFConverter::mayBecomeJPEG(const InputFile& file) {
    const std::optional<PictureHeader> header = PictureHeader::read(file.url);
    if (!header) return true;  // nothing known of it
    if (header->properties.boolean(ImageProperties::hasAlpha).value_or(false)) return false;  // lossless
    const auto bands = header->properties.integer(ImageProperties::bands).value_or(0);
    const bool carried = file.typeIdentifier == "public.jpeg" && header->orientation == 1 && (bands == 1 || bands == 3);
    return !carried;
}

bool ImagesToPDFConverter::handles(const Conversion& conversion) const {
    return conversion.caseOf() == Conversion::Case::combinePDF;
}

ImagesToPDFConverter::Page ImagesToPDFConverter::pageImage(const InputFile& file, double quality) {
    const std::optional<PictureHeader> header = PictureHeader::read(file.url);
    if (!header) throw ConversionError::unreadableImage();

    std::optional<PDFPageImage> image = passedThrough(file, *header);
    if (!image) {
        // The pixels are decoded while they are compressed, so no picture is held whole; a damaged
        // file shows up as a failed encoding, and decoding it alone tells the two apart.
        const ImagePipeline::Loaded opened = ImagePipeline::open(file.url);
        try {
            if (opened.hasAlpha()) {
                std::string reason;
                image = losslessPicture(opened.image, &reason);
                if (!image) throw ConversionError::encodingFailed("PDF").withDetail(reason);
            } else {
                image = reencoded(opened.image, quality);
            }
        } catch (const ConversionError& error) {
            if (error.caseOf() == ConversionError::Case::encodingFailed) ImagePipeline::checkDecodes(file.url);
            throw;
        }
    }
    const auto size = PageSize::forPicture(image->width, image->height, header->orientation,
                                           header->horizontalResolution, header->verticalResolution);
    if (!size) throw ConversionError::unreadableImage();
    return Page{std::move(*image), *size};
}

namespace {

// Ends the making of a document that would have no page: nothing is written.
struct NoPages {};

} // namespace

ConversionOutcome ImagesToPDFConverter::run(const Conversion&, const std::vector<InputFile>& files,
                                            const ConversionSettings& settings, const ProgressCallback& progress,
                                            std::stop_token stop) const {
    ConversionOutcome outcome;
    if (files.empty()) return outcome;
    const InputFile& first = files.front();
    const int total = static_cast<int>(files.size());

    std::filesystem::path folder;
    try {
        folder = OutputWriter::directory(first.url, settings.destination);
    } catch (...) {
        outcome.fail(first, std::current_exception());
        return outcome;
    }

    // Each page goes into the file as soon as its picture is ready, so the run holds one picture at a
    // time; the file appears under its name only once the document is complete, and not at all when
    // the run is cancelled, no picture could be read or the writing fails.
    const auto makeDocument = [&](const OutputWriter::Sink& sink) {
        bool writingFailed = false;
        PDFDocumentWriter document(
            [&](std::span<const std::uint8_t> bytes) {
                try {
                    sink(bytes);
                } catch (...) {
                    writingFailed = true;
                    throw;
                }
            },
            first.baseName(), creator);
        if (progress) progress(0, total);
        for (int i = 0; i < total; ++i) {
            throwIfCancelled(stop);
            const InputFile& file = files[static_cast<std::size_t>(i)];
            try {
                Page page = pageImage(file, value(settings.quality));
                document.addPage(std::move(page.image), page.size);
            } catch (...) {
                if (writingFailed) throw;
                outcome.fail(file, std::current_exception());
            }
            if (progress) progress(i + 1, total);
        }
        if (document.pageCount() == 0) throw NoPages{};
        document.finish();
    };
    try {
        outcome.saved.push_back(OutputWriter(*calls_).write(makeDocument, first.baseName(), "pdf", folder));
    } catch (const NoPages&) {
    } catch (const CancellationError&) {
        outcome.cancelled = true;
    } catch (...) {
        outcome.fail(first, std::current_exception());
    }
    return outcome;
}

} // namespace ostrel

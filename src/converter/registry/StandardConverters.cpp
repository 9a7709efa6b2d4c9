#include "combine/ImagesToGIFConverter.h"
#include "combine/ImagesToPDFConverter.h"
#include "document/DocumentConverter.h"
#include "image/ImageConverter.h"
#include "media/AudioConverter.h"
#include "media/VideoConverter.h"
#include "pdf/PDFPagesConverter.h"
#include "pdf/PDFToWordConverter.h"
#include "registry/ConverterRegistry.h"

namespace ostrel {

ConverterRegistry::Table standardConverters() {
    ConverterRegistry::Table table{};
    table[index(ConverterSlot::image)] = std::make_shared<ImageConverter>();
    table[index(ConverterSlot::imagesToPDF)] = std::make_shared<ImagesToPDFConverter>();
    table[index(ConverterSlot::imagesToGIF)] = std::make_shared<ImagesToGIFConverter>();
    table[index(ConverterSlot::video)] = std::make_shared<VideoConverter>();
    table[index(ConverterSlot::audio)] = std::make_shared<AudioConverter>();
    table[index(ConverterSlot::pdfToWord)] = std::make_shared<PDFToWordConverter>();
    table[index(ConverterSlot::pdfPages)] = std::make_shared<PDFPagesConverter>();
    table[index(ConverterSlot::document)] = std::make_shared<DocumentConverter>();
    // The other converters take their places here as they join the program. The places are, in
    // order: ImageConverter, ImagesToPDFConverter, ImagesToGIFConverter, PDFToWordConverter,
    // PDFPagesConverter, VideoConverter, AudioConverter, DocumentConverter.
    return table;
}

} // namespace ostrel

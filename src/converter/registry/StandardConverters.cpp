#include "combine/ImagesToGIFConverter.h"
#include "combine/ImagesToPDFConverter.h"
#include "registry/ConverterRegistry.h"

namespace ostrel {

ConverterRegistry::Table standardConverters() {
    ConverterRegistry::Table table{};
    // Each converter takes its place here as it joins the program:
    //   table[index(ConverterSlot::image)] = std::make_shared<ImageConverter>();
    // The places are, in order: ImageConverter, ImagesToPDFConverter, ImagesToGIFConverter,
    // PDFToWordConverter, PDFPagesConverter, VideoConverter, AudioConverter, DocumentConverter.
    table[index(ConverterSlot::imagesToPDF)] = std::make_shared<ImagesToPDFConverter>();
    table[index(ConverterSlot::imagesToGIF)] = std::make_shared<ImagesToGIFConverter>();
    return table;
}

} // namespace ostrel

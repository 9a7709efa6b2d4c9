#include "registry/ConverterRegistry.h"

#include "image/ImageConverter.h"

namespace ostrel {

ConverterRegistry::Table standardConverters() {
    ConverterRegistry::Table table{};
    table[index(ConverterSlot::image)] = std::make_shared<ImageConverter>();
    // The other converters take their places here as they join the program. The places are, in
    // order: ImageConverter, ImagesToPDFConverter, ImagesToGIFConverter, PDFToWordConverter,
    // PDFPagesConverter, VideoConverter, AudioConverter, DocumentConverter.
    return table;
}

} // namespace ostrel

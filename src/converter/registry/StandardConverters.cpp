#include "registry/ConverterRegistry.h"

namespace ostrel {

ConverterRegistry::Table standardConverters() {
    ConverterRegistry::Table table{};
    // Each converter takes its place here as it joins the program:
    //   table[index(ConverterSlot::image)] = std::make_shared<ImageConverter>();
    // The places are, in order: ImageConverter, ImagesToPDFConverter, ImagesToGIFConverter,
    // PDFToWordConverter, PDFPagesConverter, VideoConverter, AudioConverter, DocumentConverter.
    return table;
}

} // namespace ostrel

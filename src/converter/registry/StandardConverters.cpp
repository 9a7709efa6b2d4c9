#include "combine/ImagesToGIFConverter.h"
#include "combine/ImagesToPDFConverter.h"
#include "image/ImageConverter.h"
#include "media/AudioConverter.h"
#include "media/VideoConverter.h"
#include "registry/ConverterRegistry.h"

namespace ostrel {

ConverterRegistry::Table standardConverters() {
    ConverterRegistry::Table table{};
    table[index(ConverterSlot::image)] = std::make_shared<ImageConverter>();
    table[index(ConverterSlot::imagesToPDF)] = std::make_shared<ImagesToPDFConverter>();
    table[index(ConverterSlot::imagesToGIF)] = std::make_shared<ImagesToGIFConverter>();
    table[index(ConverterSlot::video)] = std::make_shared<VideoConverter>();
    table[index(ConverterSlot::audio)] = std::make_shared<AudioConverter>();
    // The other converters take their places here as they join the program. The places are, in
    // order: ImageConverter, ImagesToPDFConverter, ImagesToGIFConverter, PDFToWordConverter,
    // PDFPagesConverter, VideoConverter, AudioConverter, DocumentConverter.
    return table;
}

} // namespace ostrel

#pragma once

#include "vocabulary/Conversion.h"
#include "vocabulary/InputKind.h"

#include <array>
#include <string_view>

namespace ostrel {

// The places of the converter table, in its fixed order. The order decides which converter's offers
// come first within a row.
enum class ConverterSlot { image, imagesToPDF, imagesToGIF, pdfToWord, pdfPages, video, audio, document };

inline constexpr std::array<ConverterSlot, 8> allConverterSlots{
    ConverterSlot::image,     ConverterSlot::imagesToPDF, ConverterSlot::imagesToGIF, ConverterSlot::pdfToWord,
    ConverterSlot::pdfPages,  ConverterSlot::video,       ConverterSlot::audio,       ConverterSlot::document};

// The position of a place in the table.
inline constexpr std::size_t index(ConverterSlot slot) { return static_cast<std::size_t>(slot); }

// The converter's type name: "ImageConverter", "ImagesToPDFConverter", …
std::string_view converterName(ConverterSlot slot);

// The kinds the converter in this place accepts.
const InputKindSet& acceptedKinds(ConverterSlot slot);

// The place of the one converter that performs `conversion`.
ConverterSlot slotHandling(const Conversion& conversion);

} // namespace ostrel

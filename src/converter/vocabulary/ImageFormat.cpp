/*
 * Keeps the facts about each image format in one table, from which the small functions below read
 * a single column. The two lookups run the other way, comparing each format's column with the
 * given text.
 */
#include "vocabulary/ImageFormat.h"

namespace ostrel {

namespace {

struct ImageFormatFacts {
    std::string_view raw;
    std::string_view identifier;
    std::string_view extension;
    std::string_view title;
    // The two flags sit side by side and are filled by position, so swapping them in a row still
    // compiles.
    bool keepsTransparency;
    bool isLossy;
};

const ImageFormatFacts& facts(ImageFormat format) {
    // Rows must follow the order of the ImageFormat enumerators, whose values index the table: png
    // is 1 and reads the second row. A format added to the enum needs its row at the same place.
    static constexpr std::array<ImageFormatFacts, 4> table{{
        {"jpeg", "public.jpeg", "jpg", "JPG", false, true},
        {"png", "public.png", "png", "PNG", true, false},
        {"heic", "public.heic", "heic", "HEIC", true, true},
        {"tiff", "public.tiff", "tiff", "TIFF", true, false},
    }};
    return table[static_cast<std::size_t>(format)];
}

} // namespace

std::string_view rawValue(ImageFormat format) { return facts(format).raw; }

std::optional<ImageFormat> imageFormatFromRawValue(std::string_view raw) {
    for (ImageFormat format : allImageFormats) {
        // The raw name of JPG is "jpeg", so its extension "jpg" gives nullopt here.
        if (rawValue(format) == raw) return format;
    }
    return std::nullopt;
}

std::string_view typeIdentifier(ImageFormat format) { return facts(format).identifier; }

std::optional<ImageFormat> imageFormatFromTypeIdentifier(std::string_view identifier) {
    for (ImageFormat format : allImageFormats) {
        if (typeIdentifier(format) == identifier) return format;
    }
    return std::nullopt;
}

std::string_view fileExtension(ImageFormat format) { return facts(format).extension; }

std::string_view title(ImageFormat format) { return facts(format).title; }

bool keepsTransparency(ImageFormat format) { return facts(format).keepsTransparency; }

bool isLossy(ImageFormat format) { return facts(format).isLossy; }

} // namespace ostrel

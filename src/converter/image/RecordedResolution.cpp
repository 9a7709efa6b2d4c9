#include "image/RecordedResolution.h"

#include <libexif/exif-data.h>

#include <system_error>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

namespace ostrel {

namespace {

constexpr double metresPerInch = 0.0254;

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The resolution of a PNG's pHYs chunk, in pixels per inch, when it gives one in metres. Chunks are
// read up to the first image data, where pHYs must come.
std::optional<Resolution> pngResolution(const std::filesystem::path& file) {
    // A FIFO or a device is never opened: it could keep the read waiting.
    std::error_code notRegular;
    if (!std::filesystem::is_regular_file(file, notRegular)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    unsigned char signature[8];
    if (!in.read(reinterpret_cast<char*>(signature), 8)) return std::nullopt;
    for (int chunks = 0; chunks < 1000; ++chunks) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8)) return std::nullopt;
        const std::uint32_t length = be32(head);
        if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0) return std::nullopt;
        if (std::memcmp(head + 4, "pHYs", 4) == 0) {
            unsigned char body[9];
            if (length != 9 || !in.read(reinterpret_cast<char*>(body), 9)) return std::nullopt;
            if (body[8] != 1) return std::nullopt;  // an aspect ratio only
            return Resolution{be32(body) * metresPerInch, be32(body + 4) * metresPerInch};
        }
        if (!in.seekg(static_cast<std::streamoff>(length) + 4, std::ios::cur)) return std::nullopt;
    }
    return std::nullopt;
}

struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// One resolution entry of the Exif block's first directory; 0 when it has none.
double exifEntry(ExifData* data, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
    if (!entry || entry->format != EXIF_FORMAT_RATIONAL || entry->components < 1 || entry->size < 8) return 0;
    const ExifRational value = exif_get_rational(entry->data, exif_data_get_byte_order(data));
    return value.denominator == 0 ? 0 : double(value.numerator) / double(value.denominator);
}

// The resolution the Exif block (as libvips keeps it, "Exif\0\0" and a TIFF structure) states in its
// first directory, read as it is written: libvips takes none from a block that lacks one of the
// entries, and libexif's repairs would fill the missing one in with 72.
std::optional<Resolution> exifResolution(const ImageProperties& properties) {
    const auto* value = properties.find(ImageProperties::exifData);
    const Bytes* block = value ? std::get_if<Bytes>(value) : nullptr;
    if (!block || block->empty()) return std::nullopt;
    std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new());
    if (!data) return std::nullopt;
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), block->data(), static_cast<unsigned int>(block->size()));
    double perUnit = 1;  // inches, the unit when none is given
    if (ExifEntry* unit = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_RESOLUTION_UNIT)) {
        if (unit->format != EXIF_FORMAT_SHORT || unit->size < 2) return std::nullopt;
        const ExifShort code = exif_get_short(unit->data, exif_data_get_byte_order(data.get()));
        if (code == 3) {
            perUnit = millimetresPerInch / 10;  // centimetres
        } else if (code != 2) {
            return std::nullopt;  // no unit: an aspect ratio only
        }
    }
    return Resolution{exifEntry(data.get(), EXIF_TAG_X_RESOLUTION) * perUnit,
                      exifEntry(data.get(), EXIF_TAG_Y_RESOLUTION) * perUnit};
}

// A resolution stated across and down, either not above 0 where it is not stated, as one that can
// be meant: one not stated across counts as 72, one not stated down as the one across. Absent when
// neither is stated, or either is not finite or above `maxPixelsPerInch`.
std::optional<Resolution> meant(const Resolution& stated) {
    for (double value : {stated.horizontal, stated.vertical}) {
        if (!std::isfinite(value) || value > maxPixelsPerInch) return std::nullopt;
    }
    if (stated.horizontal <= 0 && stated.vertical <= 0) return std::nullopt;
    Resolution resolution;
    resolution.horizontal = stated.horizontal > 0 ? stated.horizontal : 72;
    resolution.vertical = stated.vertical > 0 ? stated.vertical : resolution.horizontal;
    return resolution;
}

} // namespace

std::optional<Resolution> recordedResolution(const ImageProperties& properties, const std::filesystem::path& file) {
    const auto xres = properties.real(ImageProperties::xResolution);
    const auto yres = properties.real(ImageProperties::yResolution);
    if (properties.text(ImageProperties::resolutionUnit) && xres && yres) {
        // What libvips read from the file; a resolution stated across alone reads as 0 down.
        return meant({*xres * millimetresPerInch, *yres * millimetresPerInch});
    }
    std::optional<Resolution> stated;
    if (properties.text(ImageProperties::loader).value_or("").starts_with("pngload")) stated = pngResolution(file);
    if (!stated) stated = exifResolution(properties);
    return stated ? meant(*stated) : std::nullopt;
}

} // namespace ostrel

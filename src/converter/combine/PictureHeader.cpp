#include "combine/PictureHeader.h"

#include "combine/ColourProfile.h"
#include "image/VipsHandle.h"
#include "image/VipsRuntime.h"

#include <array>
#include <cstring>
#include <fstream>

namespace ostrel {

namespace {

constexpr double millimetresPerInch = 25.4;
constexpr double metresPerInch = 0.0254;

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The resolution of a PNG's pHYs chunk, in pixels per inch, when it gives one in metres. Chunks are
// read up to the first image data, where pHYs must come.
std::optional<std::array<double, 2>> pngResolution(const std::filesystem::path& file) {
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
            return std::array<double, 2>{be32(body) * metresPerInch, be32(body + 4) * metresPerInch};
        }
        if (!in.seekg(static_cast<std::streamoff>(length) + 4, std::ios::cur)) return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<PictureHeader> PictureHeader::read(const std::filesystem::path& file) {
    if (!startVips()) return std::nullopt;
    VipsImage* opened = vips_image_new_from_file(file.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!opened) {
        vips_error_clear();
        return std::nullopt;
    }
    vips::ImageHandle header(opened);
    PictureHeader result;
    result.properties = ImageProperties::of(header.get());
    result.colourProfile = colourProfileOf(header.get());
    header.reset();

    const int orientation = result.properties.integer(ImageProperties::orientation).value_or(1);
    result.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;

    const auto xres = result.properties.real(ImageProperties::xResolution);
    const auto yres = result.properties.real(ImageProperties::yResolution);
    const std::string loader = result.properties.text("vips-loader").value_or("");
    if (result.properties.text("resolution-unit") && xres && yres) {
        result.horizontalResolution = *xres * millimetresPerInch;
        result.verticalResolution = *yres * millimetresPerInch;
    } else if (loader.starts_with("pngload")) {
        if (const auto png = pngResolution(file)) {
            result.horizontalResolution = (*png)[0];
            result.verticalResolution = (*png)[1];
        }
    }
    return result;
}

} // namespace ostrel

#include "image/RecordedResolution.h"

#include <system_error>
#include <array>
#include <cmath>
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

bool plausible(double pixelsPerInch) {
    return std::isfinite(pixelsPerInch) && pixelsPerInch > 0 && pixelsPerInch <= maxPixelsPerInch;
}

} // namespace

std::optional<Resolution> recordedResolution(const ImageProperties& properties, const std::filesystem::path& file) {
    std::optional<Resolution> recorded;
    const auto xres = properties.real(ImageProperties::xResolution);
    const auto yres = properties.real(ImageProperties::yResolution);
    if (properties.text(ImageProperties::resolutionUnit) && xres && yres) {
        recorded = Resolution{*xres * millimetresPerInch, *yres * millimetresPerInch};
    } else if (properties.text(ImageProperties::loader).value_or("").starts_with("pngload")) {
        recorded = pngResolution(file);
    }
    if (!recorded || !plausible(recorded->horizontal) || !plausible(recorded->vertical)) return std::nullopt;
    return recorded;
}

} // namespace ostrel

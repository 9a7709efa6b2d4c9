#include "image/ImagePipeline.h"

#include "image/VipsHandle.h"
#include "image/VipsRuntime.h"
#include "vocabulary/ConversionError.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel {

namespace {

using vips::ImageHandle;

// The entries libvips' writers put into a file: orientation, resolution unit, the Exif block with its
// entries, XMP, IPTC and PNG text comments. Everything else in the properties describes the source
// file or steers a loader (palette depths, page layout) and is not handed to a writer.
bool isWrittenMetadata(std::string_view key) {
    return key == ImageProperties::orientation || key == "resolution-unit" || key == ImageProperties::exifData ||
           key.starts_with("exif-ifd") || key == VIPS_META_XMP_NAME || key == VIPS_META_IPTC_NAME ||
           key.starts_with("png-comment-");
}

void* collectName(VipsImage*, const char* name, GValue*, void* names) {
    static_cast<std::vector<std::string>*>(names)->emplace_back(name);
    return nullptr;
}

// A copy of `image` that carries the colour profile of its pixels and, from `properties`, the
// resolution and the metadata the writers carry; nothing else.
ImageHandle withProperties(const Image& image, const ImageProperties& properties) {
    auto resolution = [&](std::string_view key, double fallback) {
        const auto value = properties.real(key);
        return value && std::isfinite(*value) && *value > 0 ? *value : fallback;
    };
    VipsImage* source = image.vips();
    const double xres = resolution(ImageProperties::xResolution, vips_image_get_xres(source));
    const double yres = resolution(ImageProperties::yResolution, vips_image_get_yres(source));
    ImageHandle copy = vips::derive(source, [xres, yres](VipsImage* in, VipsImage** out) {
        return vips_copy(in, out, "xres", xres, "yres", yres, nullptr);
    });
    if (!copy) return nullptr;

    std::vector<std::string> names;
    vips_image_map(copy.get(), collectName, &names);
    for (const std::string& name : names) {
        if (name != VIPS_META_ICC_NAME) vips_image_remove(copy.get(), name.c_str());
    }
    for (const auto& [key, value] : properties.values()) {
        if (!isWrittenMetadata(key)) continue;
        if (const int* number = std::get_if<int>(&value)) {
            vips_image_set_int(copy.get(), key.c_str(), *number);
        } else if (const double* real = std::get_if<double>(&value)) {
            vips_image_set_double(copy.get(), key.c_str(), *real);
        } else if (const std::string* text = std::get_if<std::string>(&value)) {
            vips_image_set_string(copy.get(), key.c_str(), text->c_str());
        } else if (const Bytes* bytes = std::get_if<Bytes>(&value)) {
            vips_image_set_blob_copy(copy.get(), key.c_str(), bytes->data(), bytes->size());
        }
    }
    return copy;
}

// The writer's quality, 1…100, from the properties' compression quality (0…1).
std::optional<int> writerQuality(const ImageProperties& properties) {
    const auto quality = properties.real(ImageProperties::lossyCompressionQuality);
    if (!quality || !std::isfinite(*quality)) return std::nullopt;
    return std::clamp(static_cast<int>(std::lround(*quality * 100.0)), 1, 100);
}

int save(VipsImage* image, ImageFormat format, std::optional<int> quality, void** buffer, std::size_t* length) {
    switch (format) {
    case ImageFormat::jpeg:
        return quality ? vips_jpegsave_buffer(image, buffer, length, "Q", *quality, nullptr)
                       : vips_jpegsave_buffer(image, buffer, length, nullptr);
    case ImageFormat::png: {
        const int depth = vips_image_get_format(image) == VIPS_FORMAT_USHORT ? 16 : 8;
        return vips_pngsave_buffer(image, buffer, length, "bitdepth", depth, nullptr);
    }
    case ImageFormat::heic:
        return quality ? vips_heifsave_buffer(image, buffer, length, "Q", *quality, "compression",
                                              VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, nullptr)
                       : vips_heifsave_buffer(image, buffer, length, "compression",
                                              VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, nullptr);
    case ImageFormat::tiff:
        return vips_tiffsave_buffer(image, buffer, length, nullptr);
    }
    return -1;
}

} // namespace

ImageProperties ImagePipeline::outputProperties(const ImageProperties& from, int width, int height, ImageFormat format,
                                                double quality) {
    ImageProperties properties = from;
    for (auto key : {ImageProperties::pixelWidth, ImageProperties::pixelHeight, ImageProperties::depth,
                     ImageProperties::bands, ImageProperties::hasAlpha, ImageProperties::colorModel,
                     ImageProperties::colorProfile}) {
        properties.erase(key);
    }
    properties.set(ImageProperties::orientation, 1);
    // Exif's own entries are texts such as "6 (Right-top, Short, 1 components, 2 bytes)"; the writer
    // reads the number that leads them.
    if (properties.text(ImageProperties::exifOrientation)) properties.set(ImageProperties::exifOrientation, "1");
    if (properties.contains(ImageProperties::exifData)) {
        properties.set(ImageProperties::exifPixelXDimension, std::to_string(width));
        properties.set(ImageProperties::exifPixelYDimension, std::to_string(height));
    }
    if (isLossy(format)) properties.set(ImageProperties::lossyCompressionQuality, quality);
    return properties;
}

Bytes ImagePipeline::encode(const Image& image, const ImageProperties& properties, ImageFormat format) {
    const auto failed = [format] { return ConversionError::encodingFailed(std::string(title(format))); };
    if (!image || !startVips()) throw failed();
    if (format == ImageFormat::heic && !canEncodeHEIC()) throw failed();
    ImageHandle prepared = withProperties(image, properties);
    if (!prepared) throw failed();
    void* buffer = nullptr;
    std::size_t length = 0;
    if (save(prepared.get(), format, isLossy(format) ? writerQuality(properties) : std::nullopt, &buffer, &length) != 0 ||
        !buffer) {
        vips_error_clear();
        g_free(buffer);
        throw failed();
    }
    const auto* begin = static_cast<const std::uint8_t*>(buffer);
    Bytes encoded(begin, begin + length);
    g_free(buffer);
    return encoded;
}

bool ImagePipeline::canEncodeHEIC() {
    static std::once_flag once;
    static bool available = false;
    std::call_once(once, [] {
        if (!startVips()) return;
        VipsImage* black = nullptr;
        if (vips_black(&black, 16, 16, "bands", 3, nullptr) != 0) {
            vips_error_clear();
            return;
        }
        ImageHandle sample(black);
        void* buffer = nullptr;
        std::size_t length = 0;
        available = vips_heifsave_buffer(sample.get(), &buffer, &length, "compression",
                                         VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, nullptr) == 0 &&
                    buffer && length > 0;
        vips_error_clear();
        g_free(buffer);
    });
    return available;
}

} // namespace ostrel

#include "image/ImagePipeline.h"

#include "image/DecodeGeometry.h"
#include "image/ExifThumbnail.h"
#include "image/RecordedResolution.h"
#include "image/VipsHandle.h"
#include "image/VipsRuntime.h"
#include "image/XMPOrientation.h"
#include "vocabulary/ConversionError.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel {

namespace {

using vips::ImageHandle;

// What a picture that records no resolution is written with, in pixels per millimetre: 72 per inch,
// the resolution every reader assumes when none is given.
constexpr double defaultResolution = 72.0 / millimetresPerInch;

// zlib's level for PNG: the first of its thorough levels. With the filter chosen row by row it makes
// photos about as small as the higher levels do, in much less time.
constexpr int pngCompression = 4;

struct TargetUnref {
    void operator()(VipsTarget* target) const { g_object_unref(target); }
};
using TargetHandle = std::unique_ptr<VipsTarget, TargetUnref>;

// The entries libvips' writers put into a file: orientation, resolution unit, the Exif block with its
// entries, XMP, IPTC and PNG text comments. Everything else in the properties describes the source
// file or steers a loader (palette depths, page layout) and is not handed to a writer.
bool isWrittenMetadata(std::string_view key) {
    return key == ImageProperties::orientation || key == ImageProperties::resolutionUnit ||
           key == ImageProperties::exifData || key.starts_with("exif-ifd") || key == ImageProperties::xmpData ||
           key == VIPS_META_IPTC_NAME || key.starts_with("png-comment-");
}

void* collectName(VipsImage*, const char* name, GValue*, void* names) {
    static_cast<std::vector<std::string>*>(names)->emplace_back(name);
    return nullptr;
}

// A copy of `image` that carries the colour profile of its pixels and, from `properties`, the
// resolution (72 per inch when they have none the writers can hold) and the metadata the writers
// carry; nothing else.
ImageHandle withProperties(const Image& image, const ImageProperties& properties) {
    auto resolution = [&](std::string_view key) {
        const auto value = properties.real(key);
        const bool usable = value && std::isfinite(*value) && *value > 0 &&
                            *value * millimetresPerInch <= maxPixelsPerInch;
        return usable ? *value : defaultResolution;
    };
    ImageHandle copy = vips::derive(image.vips(), [](VipsImage* in, VipsImage** out) { return vips_copy(in, out, nullptr); });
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
    // Last: libvips takes the resolution an Exif block states as the picture's when the block is set.
    const double xres = resolution(ImageProperties::xResolution);
    const double yres = resolution(ImageProperties::yResolution);
    return vips::derive(copy.get(), [xres, yres](VipsImage* in, VipsImage** out) {
        return vips_copy(in, out, "xres", xres, "yres", yres, nullptr);
    });
}

// The writer's quality, 1…100, from the properties' compression quality (0…1).
std::optional<int> writerQuality(const ImageProperties& properties) {
    const auto quality = properties.real(ImageProperties::lossyCompressionQuality);
    if (!quality || !std::isfinite(*quality)) return std::nullopt;
    return std::clamp(static_cast<int>(std::lround(*quality * 100.0)), 1, 100);
}

// Writes `image` in `format` to `target` and ends it; non-zero when that fails. Without a quality
// the lossy writers use their own default.
int save(VipsImage* image, ImageFormat format, std::optional<int> quality, ImagePipeline::Effort effort,
         VipsTarget* target) {
    const bool smallest = effort == ImagePipeline::Effort::smallest;
    switch (format) {
    case ImageFormat::jpeg: {
        const gboolean optimise = smallest ? TRUE : FALSE;
        return quality ? vips_jpegsave_target(image, target, "Q", *quality, "optimize_coding", optimise, nullptr)
                       : vips_jpegsave_target(image, target, "optimize_coding", optimise, nullptr);
    }
    case ImageFormat::png: {
        const int depth = vips_image_get_format(image) == VIPS_FORMAT_USHORT ? 16 : 8;
        return vips_pngsave_target(image, target, "bitdepth", depth, "filter",
                                   smallest ? VIPS_FOREIGN_PNG_FILTER_ALL : VIPS_FOREIGN_PNG_FILTER_UP,
                                   "compression", pngCompression, nullptr);
    }
    case ImageFormat::heic:
        return quality ? vips_heifsave_target(image, target, "Q", *quality, "compression",
                                              VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, nullptr)
                       : vips_heifsave_target(image, target, "compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC,
                                              nullptr);
    case ImageFormat::tiff: {
        // libtiff seeks back while it writes, so the file is made in memory first.
        void* buffer = nullptr;
        std::size_t length = 0;
        if (vips_tiffsave_buffer(image, &buffer, &length, nullptr) != 0) return -1;
        const int written = vips_target_write(target, buffer, length);
        g_free(buffer);
        return written != 0 ? -1 : vips_target_end(target);
    }
    }
    return -1;
}

// A libvips target that hands what is written to it to a sink, keeping what the sink throws.
struct SinkTarget {
    const ImagePipeline::ByteSink& sink;
    std::exception_ptr failure;

    static gint64 write(VipsTargetCustom*, const void* data, gint64 length, void* self) {
        auto* target = static_cast<SinkTarget*>(self);
        if (target->failure) return -1;
        try {
            target->sink({static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(length)});
            return length;
        } catch (...) {
            target->failure = std::current_exception();
            return -1;
        }
    }
};

} // namespace

ImageProperties ImagePipeline::outputProperties(const ImageProperties& from, int width, int height, ImageFormat format,
                                                double quality) {
    ImageProperties properties = from;
    for (auto key : {ImageProperties::pixelWidth, ImageProperties::pixelHeight, ImageProperties::depth,
                     ImageProperties::bands, ImageProperties::hasAlpha, ImageProperties::colorModel,
                     ImageProperties::colorProfile}) {
        properties.erase(key);
    }
    // A picture turned a quarter has its rows where its columns were: so has its resolution.
    if (DecodeGeometry::turnsQuarter(from.integer(ImageProperties::orientation))) {
        for (const auto& [across, down] : {std::pair{ImageProperties::xResolution, ImageProperties::yResolution},
                                           std::pair{ImageProperties::exifXResolution, ImageProperties::exifYResolution}}) {
            const auto* x = from.find(across);
            const auto* y = from.find(down);
            properties.erase(across);
            properties.erase(down);
            if (y) properties.set(across, *y);
            if (x) properties.set(down, *x);
        }
    }
    properties.set(ImageProperties::orientation, 1);
    // Exif's own entries are texts such as "6 (Right-top, Short, 1 components, 2 bytes)"; the writer
    // reads the number that leads them.
    if (properties.text(ImageProperties::exifOrientation)) properties.set(ImageProperties::exifOrientation, "1");
    if (properties.contains(ImageProperties::exifData)) {
        properties.set(ImageProperties::exifPixelXDimension, std::to_string(width));
        properties.set(ImageProperties::exifPixelYDimension, std::to_string(height));
    }
    // The Exif thumbnail and its own entries (the second image directory) describe the picture as
    // it was stored, turned and at its old size: they go.
    std::vector<std::string> thumbnailEntries;
    for (const auto& [key, value] : properties.values()) {
        if (key.starts_with("exif-ifd1-")) thumbnailEntries.push_back(key);
    }
    for (const std::string& key : thumbnailEntries) properties.erase(key);
    if (const auto* exif = properties.find(ImageProperties::exifData)) {
        if (const Bytes* block = std::get_if<Bytes>(exif)) {
            properties.set(ImageProperties::exifData, exifWithoutThumbnail(*block));
        }
    }
    if (const auto* xmp = properties.find(ImageProperties::xmpData)) {
        if (const Bytes* packet = std::get_if<Bytes>(xmp)) properties.set(ImageProperties::xmpData, uprightXMP(*packet));
    }
    if (isLossy(format)) properties.set(ImageProperties::lossyCompressionQuality, quality);
    return properties;
}

void ImagePipeline::encode(const Image& image, const ImageProperties& properties, ImageFormat format,
                           const ByteSink& sink, Effort effort) {
    const auto failed = [format] {
        return ConversionError::encodingFailed(std::string(title(format))).withDetail(vips::takeError());
    };
    if (!image || !startVips()) throw failed();
    if (format == ImageFormat::heic && !canEncodeHEIC()) throw failed();
    ImageHandle prepared = withProperties(image, properties);
    if (!prepared) throw failed();
    SinkTarget state{sink, nullptr};
    TargetHandle target(VIPS_TARGET(vips_target_custom_new()));
    g_signal_connect(target.get(), "write", G_CALLBACK(&SinkTarget::write), &state);
    const int result = save(prepared.get(), format, isLossy(format) ? writerQuality(properties) : std::nullopt,
                            effort, target.get());
    if (state.failure) {
        vips_error_clear();
        std::rethrow_exception(state.failure);
    }
    if (result != 0) throw failed();
}

Bytes ImagePipeline::encode(const Image& image, const ImageProperties& properties, ImageFormat format,
                            Effort effort) {
    Bytes encoded;
    encode(
        image, properties, format,
        [&encoded](std::span<const std::uint8_t> piece) { encoded.insert(encoded.end(), piece.begin(), piece.end()); },
        effort);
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

#include "image/ImagePipeline.h"

#include "image/DecodeGeometry.h"
#include "image/VipsHandle.h"
#include "image/VipsRuntime.h"
#include "input/UniformTypeTable.h"
#include "vocabulary/ConversionError.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace ostrel {

namespace {

using vips::ImageHandle;

struct SourceUnref {
    void operator()(VipsSource* source) const { g_object_unref(source); }
};
using SourceHandle = std::unique_ptr<VipsSource, SourceUnref>;

// The file as libvips reads it. Through a source the name is only a name: libvips does not read
// loader options out of brackets in it.
SourceHandle openSource(const std::filesystem::path& file) {
    if (!startVips()) return nullptr;
    VipsSource* source = vips_source_new_from_file(file.c_str());
    if (!source) vips_error_clear();
    return SourceHandle(source);
}

// Opens the file's first picture for its header; the pixels are not decoded.
ImageHandle openHeader(const std::filesystem::path& file) {
    SourceHandle source = openSource(file);
    if (!source) return nullptr;
    VipsImage* header = vips_image_new_from_source(source.get(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!header) vips_error_clear();
    return ImageHandle(header);
}

// The type of the file libvips read, from its loader: the first file-name suffix the loader claims,
// looked up among the image types; HEIF files are told apart by their compression.
std::string typeIdentifierOf(VipsImage* header) {
    const char* loader = nullptr;
    if (vips_image_get_string(header, VIPS_META_LOADER, &loader) != 0 || !loader) {
        vips_error_clear();
        return {};
    }
    if (std::strncmp(loader, "heifload", 8) == 0) {
        const char* compression = nullptr;
        if (vips_image_get_typeof(header, "heif-compression") &&
            vips_image_get_string(header, "heif-compression", &compression) == 0 && compression &&
            std::strcmp(compression, "av1") == 0) {
            return "public.avif";
        }
        return "public.heic";
    }
    // The file loader of the same format ("jpegload" for "jpegload_source") names the suffixes.
    std::string fileLoader(loader);
    for (std::string_view ending : {"_source", "_buffer"}) {
        if (fileLoader.ends_with(ending)) fileLoader.resize(fileLoader.size() - ending.size());
    }
    const auto* loaderClass =
        reinterpret_cast<const VipsForeignClass*>(vips_class_find("VipsForeignLoad", fileLoader.c_str()));
    if (!loaderClass || !loaderClass->suffs) return {};
    for (const char* const* suffix = loaderClass->suffs; *suffix; ++suffix) {
        std::string_view extension(*suffix);
        if (extension.starts_with('.')) extension.remove_prefix(1);
        if (auto type = UniformTypeTable::standard().typeForExtension(extension, TypeID::image)) return *type;
    }
    return {};
}

bool finiteResolution(const ImageProperties& properties) {
    for (auto key : {ImageProperties::xResolution, ImageProperties::yResolution}) {
        if (auto resolution = properties.real(key); resolution && !std::isfinite(*resolution)) return false;
    }
    return true;
}

// Colour spaces the pipeline works in; anything else (CMYK, Lab, …) is brought to sRGB on loading.
bool isWorkingSpace(VipsInterpretation interpretation) {
    switch (interpretation) {
    case VIPS_INTERPRETATION_sRGB:
    case VIPS_INTERPRETATION_RGB16:
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16:
        return true;
    default:
        return false;
    }
}

bool isRGB(VipsInterpretation interpretation) {
    return interpretation == VIPS_INTERPRETATION_sRGB || interpretation == VIPS_INTERPRETATION_RGB16;
}

// `image` in sRGB without the colour profile it had, which described another space.
ImageHandle toSRGB(VipsImage* image) {
    ImageHandle converted = vips::derive(image, [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
    });
    if (converted) vips_image_remove(converted.get(), VIPS_META_ICC_NAME);
    return converted;
}

// Decodes the file through libvips' thumbnail path, which shrinks while loading where the format
// allows it and applies the orientation. A truncated or damaged file fails rather than giving a
// half-grey picture. The pixels end up in memory.
ImageHandle decodeUpright(const std::filesystem::path& file, int largestSide) {
    SourceHandle source = openSource(file);
    if (!source) return nullptr;
    VipsImage* decoded = nullptr;
    if (vips_thumbnail_source(source.get(), &decoded, largestSide, "height", largestSide, "size", VIPS_SIZE_DOWN,
                       "option_string", "fail_on=truncated", nullptr) != 0) {
        if (decoded) g_object_unref(decoded);
        vips_error_clear();
        return nullptr;
    }
    ImageHandle picture(decoded);
    if (!isWorkingSpace(vips_image_guess_interpretation(picture.get()))) {
        picture = toSRGB(picture.get());
        if (!picture) return nullptr;
    }
    VipsImage* inMemory = vips_image_copy_memory(picture.get());
    if (!inMemory) vips_error_clear();
    return ImageHandle(inMemory);
}

} // namespace

bool ImagePipeline::Loaded::hasAlpha() const { return properties.boolean(ImageProperties::hasAlpha).value_or(false); }

std::optional<Image> ImagePipeline::thumbnail(const std::filesystem::path& file, int maxPixels) {
    if (maxPixels <= 0 || !startVips()) return std::nullopt;
    ImageHandle picture = decodeUpright(file, maxPixels);
    if (!picture) return std::nullopt;
    return Image::adopt(picture.release());
}

ImagePipeline::Loaded ImagePipeline::load(const std::filesystem::path& file, std::optional<std::int64_t> maxWidth) {
    ImageHandle header = openHeader(file);
    if (!header) throw ConversionError::unreadableImage();
    std::string type = typeIdentifierOf(header.get());
    if (type.empty()) throw ConversionError::unreadableImage();
    ImageProperties properties = ImageProperties::of(header.get());
    header.reset();

    const auto width = properties.integer(ImageProperties::pixelWidth);
    const auto height = properties.integer(ImageProperties::pixelHeight);
    if (!width || !height || *width <= 0 || *height <= 0) throw ConversionError::unreadableImage();
    // A resolution that is no number would reach the encoders' integer arithmetic.
    if (!finiteResolution(properties)) throw ConversionError::unreadableImage();

    const auto orientation = properties.integer(ImageProperties::orientation);
    const std::int64_t side = DecodeGeometry::decodeSide(*width, *height, orientation, maxWidth);
    const auto size = DecodeGeometry::scaledToSide(*width, *height, side);
    if (side <= 0 || !DecodeGeometry::withinPixelLimit(size.width, size.height)) {
        throw ConversionError::unreadableImage();
    }
    ImageHandle picture = decodeUpright(file, static_cast<int>(side));
    if (!picture) throw ConversionError::unreadableImage();
    return Loaded{Image::adopt(picture.release()), std::move(properties), std::move(type)};
}

std::optional<Image> ImagePipeline::flattenedOnWhite(const Image& image) {
    if (!image || !startVips()) return std::nullopt;
    VipsImage* source = image.vips();
    const VipsInterpretation interpretation = vips_image_guess_interpretation(source);
    ImageHandle current;
    if (isRGB(interpretation)) {
        // The image's own RGB space, its profile kept, at 8 bits a sample.
        current = vips::derive(source, [](VipsImage* in, VipsImage** out) {
            return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
        });
    } else {
        current = toSRGB(source);
    }
    if (!current) return std::nullopt;
    if (vips_image_hasalpha(current.get())) {
        current = vips::derive(current.get(), [](VipsImage* in, VipsImage** out) {
            double white[3] = {255.0, 255.0, 255.0};
            VipsArrayDouble* background = vips_array_double_new(white, 3);
            const int result = vips_flatten(in, out, "background", background, "max_alpha", 255.0, nullptr);
            vips_area_unref(VIPS_AREA(background));
            return result;
        });
        if (!current) return std::nullopt;
    }
    current = vips::derive(current.get(), [](VipsImage* in, VipsImage** out) {
        return vips_cast(in, out, VIPS_FORMAT_UCHAR, nullptr);
    });
    if (!current) return std::nullopt;
    VipsImage* inMemory = vips_image_copy_memory(current.get());
    if (!inMemory) {
        vips_error_clear();
        return std::nullopt;
    }
    return Image::adopt(inMemory);
}

std::optional<PictureSize> ImagePipeline::orientedPixelSize(const std::filesystem::path& file) {
    ImageHandle header = openHeader(file);
    if (!header) return std::nullopt;
    const int width = vips_image_get_width(header.get());
    const int height = vips_image_get_height(header.get());
    if (width <= 0 || height <= 0) return std::nullopt;
    std::optional<int> orientation;
    int value = 0;
    if (vips_image_get_typeof(header.get(), VIPS_META_ORIENTATION) &&
        vips_image_get_int(header.get(), VIPS_META_ORIENTATION, &value) == 0) {
        orientation = value;
    }
    vips_error_clear();
    if (DecodeGeometry::turnsQuarter(orientation)) return PictureSize{double(height), double(width)};
    return PictureSize{double(width), double(height)};
}

} // namespace ostrel

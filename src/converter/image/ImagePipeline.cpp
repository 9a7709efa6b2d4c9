#include "image/ImagePipeline.h"

#include "image/DecodeGeometry.h"
#include "image/PictureFile.h"
#include "image/RecordedResolution.h"
#include "image/VipsHandle.h"
#include "image/VipsRuntime.h"
#include "input/UniformTypeTable.h"
#include "vocabulary/ConversionError.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace ostrel {

namespace {

using vips::ImageHandle;
using vips::SourceHandle;

// The failure of a decode, with libvips' account of it for the log.
ConversionError unreadable() { return ConversionError::unreadableImage().withDetail(vips::takeError()); }
ConversionError unreadable(std::string reason) {
    vips_error_clear();
    return ConversionError::unreadableImage().withDetail(std::move(reason));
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

// Leaves a resolution in `properties` only when the file records one that can be meant, and then
// the one it means (one stated across alone holds down too); libvips fills in one of its own for
// files that record none, and writing that would make it up.
void keepRecordedResolution(ImageProperties& properties, const std::filesystem::path& file) {
    if (const auto recorded = recordedResolution(properties, file)) {
        properties.set(ImageProperties::xResolution, recorded->horizontal / millimetresPerInch);
        properties.set(ImageProperties::yResolution, recorded->vertical / millimetresPerInch);
        return;
    }
    for (auto key : {ImageProperties::xResolution, ImageProperties::yResolution, ImageProperties::resolutionUnit}) {
        properties.erase(key);
    }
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

// `picture` in one of the working spaces, or empty.
ImageHandle inWorkingSpace(ImageHandle picture) {
    if (!picture || isWorkingSpace(vips_image_guess_interpretation(picture.get()))) return picture;
    return toSRGB(picture.get());
}

// A decoded picture's pixels copied into memory; throws unreadableImage when decoding fails.
ImageHandle inMemory(ImageHandle picture) {
    if (!picture) throw unreadable();
    VipsImage* copy = vips_image_copy_memory(picture.get());
    if (!copy) throw unreadable();
    return ImageHandle(copy);
}

// The header of a raster file, checked, with the picture opened for one pass over its pixels.
struct Header {
    ImageHandle picture;
    ImageProperties properties;
    std::string type;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::optional<int> orientation;
};

Header readHeader(const std::filesystem::path& file) {
    Header header;
    header.picture = vips::openPictureFile(file, VIPS_ACCESS_SEQUENTIAL);
    if (!header.picture) throw unreadable();
    header.type = typeIdentifierOf(header.picture.get());
    if (header.type.empty()) throw unreadable("no known picture type");
    header.properties = ImageProperties::of(header.picture.get());
    keepRecordedResolution(header.properties, file);
    const auto width = header.properties.integer(ImageProperties::pixelWidth);
    const auto height = header.properties.integer(ImageProperties::pixelHeight);
    if (!width || !height || *width <= 0 || *height <= 0) throw unreadable("no pixels");
    header.width = *width;
    header.height = *height;
    header.orientation = header.properties.integer(ImageProperties::orientation);
    return header;
}

// Throws unreadableImage unless a picture of `width` × `height` pixels may be held.
void checkPixelLimit(std::int64_t width, std::int64_t height) {
    if (!DecodeGeometry::withinPixelLimit(width, height)) {
        throw unreadable(std::to_string(width) + " × " + std::to_string(height) + " pixels are more than one picture may hold");
    }
}

// The whole picture upright, at the file's own depth (16 bits a sample stay 16), decoded while it is
// read. Turning needs the whole picture, so a turned one is opened again for random access.
ImageHandle uprightWhole(const std::filesystem::path& file, Header& header) {
    ImageHandle picture = std::move(header.picture);
    if (header.orientation.value_or(1) != 1) {
        picture = vips::openPictureFile(file, VIPS_ACCESS_RANDOM);
        if (!picture) throw unreadable();
        picture = vips::derive(picture.get(), [](VipsImage* in, VipsImage** out) { return vips_autorot(in, out, nullptr); });
    }
    picture = inWorkingSpace(std::move(picture));
    if (!picture) throw unreadable();
    return picture;
}

// The picture shrunk to `largestSide` while it is decoded, through libvips' thumbnail path (which
// shrinks while loading where the format allows it, applies the orientation and gives 8 bits a
// sample). Empty, with libvips' reason in its error buffer, when it fails.
ImageHandle shrunk(const std::filesystem::path& file, int largestSide) {
    SourceHandle source = vips::openPictureSource(file);
    if (!source) return nullptr;
    VipsImage* decoded = nullptr;
    if (vips_thumbnail_source(source.get(), &decoded, largestSide, "height", largestSide, "size", VIPS_SIZE_DOWN,
                              "option_string", "fail_on=truncated", nullptr) != 0) {
        if (decoded) g_object_unref(decoded);
        return nullptr;
    }
    return inWorkingSpace(ImageHandle(decoded));
}

} // namespace

bool ImagePipeline::Loaded::hasAlpha() const { return properties.boolean(ImageProperties::hasAlpha).value_or(false); }

std::optional<Image> ImagePipeline::thumbnail(const std::filesystem::path& file, int maxPixels) {
    if (maxPixels <= 0 || !startVips()) return std::nullopt;
    try {
        // Checked as a conversion checks it: a format that cannot shrink while it loads (GIF) decodes
        // the whole size its header claims before anything is shrunk.
        {
            const Header header = readHeader(file);
            checkPixelLimit(header.width, header.height);
        }
        return Image::adopt(inMemory(shrunk(file, maxPixels)).release());
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

ImagePipeline::Loaded ImagePipeline::load(const std::filesystem::path& file, std::optional<std::int64_t> maxWidth) {
    Loaded opened = open(file, maxWidth);
    ImageHandle picture = inMemory(ImageHandle(static_cast<VipsImage*>(g_object_ref(opened.image.vips()))));
    opened.image = Image::adopt(picture.release());
    return opened;
}

ImagePipeline::Loaded ImagePipeline::open(const std::filesystem::path& file, std::optional<std::int64_t> maxWidth) {
    Header header = readHeader(file);
    const std::int64_t side = DecodeGeometry::decodeSide(header.width, header.height, header.orientation, maxWidth);
    const auto size = DecodeGeometry::scaledToSide(header.width, header.height, side);
    if (side <= 0) throw unreadable("no pixels");
    checkPixelLimit(size.width, size.height);
    ImageHandle picture = side >= std::max(header.width, header.height) ? uprightWhole(file, header)
                                                                        : shrunk(file, static_cast<int>(side));
    if (!picture) throw unreadable();
    return Loaded{Image::adopt(picture.release()), std::move(header.properties), std::move(header.type)};
}

void ImagePipeline::checkDecodes(const std::filesystem::path& file) {
    Loaded opened = open(file);
    double mean = 0;
    if (vips_avg(opened.image.vips(), &mean, nullptr) != 0) throw unreadable();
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
    return Image::adopt(current.release());
}

std::optional<PictureSize> ImagePipeline::orientedPixelSize(const std::filesystem::path& file) {
    ImageHandle header = vips::openPictureFile(file, VIPS_ACCESS_SEQUENTIAL);
    if (!header) {
        vips_error_clear();
        return std::nullopt;
    }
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

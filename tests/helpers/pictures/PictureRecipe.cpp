/*
 * Builds test pictures as libvips pipelines and encodes them to bytes. makePicture first settles
 * the colour bands, then joins alpha, sets resolution and metadata on a copy, and encodes it;
 * leaving out the resolution is an edit of the finished bytes. The file writers put such bytes on
 * disk, and the profile loader supplies the colour profiles that a recipe names.
 */
#include "PictureRecipe.h"

#include "PictureEdits.h"
#include "VipsRef.h"
#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <fstream>
#include <stdexcept>
#include <utility>

namespace ostrel::test {

namespace {

// 255 where `coordinate` (band 0 of xyz for x, 1 for y) is below `limit`, else 0.
void halves(VipsImage* xyz, int band, double limit, VipsRef& out) {
    VipsRef coordinate, less;
    checkVips(vips_extract_band(xyz, &coordinate.image, band, nullptr), "extract_band");
    // The comparison is strict: at width 80 the limit is 40, so columns 0 to 39 become 255 and 40
    // to 79 become 0.
    checkVips(vips_less_const1(coordinate.image, &less.image, limit, nullptr), "less");
    checkVips(vips_cast_uchar(less.image, &out.image, nullptr), "cast");
}

// One band of Gaussian noise around 128.
void noiseBand(const PictureRecipe& spec, double sigma, VipsRef& out) {
    VipsRef noise;
    checkVips(vips_gaussnoise(&noise.image, spec.width, spec.height, "mean", 128.0, "sigma", sigma, nullptr), "gaussnoise");
    // The cast clips instead of wrapping: with sigma 80, a sample two sigmas up (288) becomes 255.
    checkVips(vips_cast_uchar(noise.image, &out.image, nullptr), "cast noise");
}

// Changes only the label that says how the bands are to be read; the sample values stay the same.
void tagged(VipsImage* in, VipsInterpretation interpretation, VipsRef& out) {
    checkVips(vips_copy(in, &out.image, "interpretation", interpretation, nullptr), "copy");
}

// Replaces `image` with `operation`'s result on it.
template <typename Operation>
void replace(VipsRef& image, const char* what, Operation operation) {
    VipsRef next;
    checkVips(operation(image.image, &next.image), what);
    // The result needs a reference of its own, since the operation still reads from `image`. After
    // the swap the former image sits in `next`, which ends here.
    std::swap(image.image, next.image);
}

// The picture's bands before alpha: noise, grey or sRGB halves, or one colour; CMYK when asked.
void colourBands(const PictureRecipe& spec, VipsImage* xyz, VipsRef& out) {
    // Colour noise is settled first and returns, so `colour` and `cmyk` have no effect alongside
    // it.
    if (spec.noise == Noise::colour) {
        VipsRef channels[3], rgb;
        for (VipsRef& channel : channels) noiseBand(spec, 80, channel);
        VipsImage* bands[3] = {channels[0].image, channels[1].image, channels[2].image};
        checkVips(vips_bandjoin(bands, &rgb.image, 3, nullptr), "bandjoin");
        return tagged(rgb.image, VIPS_INTERPRETATION_sRGB, out);
    }
    VipsRef level;
    if (spec.noise == Noise::grey) {
        noiseBand(spec, 60, level);
    } else {
        halves(xyz, 0, spec.width / 2.0, level);
    }
    if (spec.grey) return tagged(level.image, VIPS_INTERPRETATION_B_W, out);
    if (spec.colour) {
        VipsRef black, flat, samples;
        const double zero[3] = {0, 0, 0};
        const double value[3] = {double((*spec.colour)[0]), double((*spec.colour)[1]), double((*spec.colour)[2])};
        checkVips(vips_black(&black.image, spec.width, spec.height, "bands", 3, nullptr), "black");
        // Multiplies the black samples by 0 and adds the colour, so each band holds its value
        // everywhere. The result is floating point, hence the cast back to bytes.
        checkVips(vips_linear(black.image, &flat.image, zero, value, 3, nullptr), "linear");
        checkVips(vips_cast_uchar(flat.image, &samples.image, nullptr), "cast colour");
        tagged(samples.image, VIPS_INTERPRETATION_sRGB, out);
    } else {
        VipsRef rgb;
        // The same band three times keeps red, green and blue equal, in the halves as in grey
        // noise.
        VipsImage* bands[3] = {level.image, level.image, level.image};
        checkVips(vips_bandjoin(bands, &rgb.image, 3, nullptr), "bandjoin");
        tagged(rgb.image, VIPS_INTERPRETATION_sRGB, out);
    }
    // The conversion starts from the sRGB label set above, so it has to come after the tagging.
    if (spec.cmyk) {
        replace(out, "colourspace", [](VipsImage* in, VipsImage** o) {
            return vips_colourspace(in, o, VIPS_INTERPRETATION_CMYK, nullptr);
        });
    }
}

// libvips takes a copy because the callers pass temporaries that end with the statement.
void setBlob(VipsImage* image, const char* field, const Bytes& bytes) {
    vips_image_set_blob_copy(image, field, bytes.data(), bytes.size());
}

// A 16 × 12 JPEG of the picture as stored, without metadata.
Bytes exifThumbnail(VipsImage* picture) {
    VipsRef small;
    // Forcing the size ignores the proportions, and no_rotate matters because the orientation tag
    // may already be set on the picture.
    checkVips(vips_thumbnail_image(picture, &small.image, 16, "height", 12, "size", VIPS_SIZE_FORCE, "no_rotate", TRUE,
                                   nullptr),
              "thumbnail");
    void* buffer = nullptr;
    std::size_t length = 0;
    checkVips(vips_jpegsave_buffer(small.image, &buffer, &length, "strip", TRUE, nullptr), "jpegsave");
    return takeBuffer(buffer, length);
}

} // namespace

Bytes makePicture(const PictureRecipe& spec) {
    if (spec.grey && (spec.cmyk || spec.colour || spec.noise == Noise::colour)) {
        throw std::invalid_argument("a grey picture cannot be in colour");
    }
    // libvips has to be running before the first operation below.
    startVipsToWrite(spec.suffix);
    VipsRef xyz, picture;
    checkVips(vips_xyz(&xyz.image, spec.width, spec.height, nullptr), "xyz");
    colourBands(spec, xyz.image, picture);
    // Alpha is joined after any CMYK conversion and so stays the last band: the second for grey,
    // the fourth for sRGB, the fifth for CMYK.
    if (spec.alpha) {
        VipsRef opaqueTop;
        halves(xyz.image, 1, spec.height / 2.0, opaqueTop);
        replace(picture, "bandjoin alpha", [&](VipsImage* in, VipsImage** o) {
            return vips_bandjoin2(in, opaqueTop.image, o, nullptr);
        });
    }
    // A private copy, so the metadata set below belongs to this picture alone.
    replace(picture, "copy", [&](VipsImage* in, VipsImage** o) {
        if (!spec.dpi && !spec.verticalDPI) return vips_copy(in, o, nullptr);
        // With only `verticalDPI` = 150 the picture states 72 across and 150 down; with only `dpi`
        // = 300 it states 300 both ways. libvips wants pixels per millimetre, hence the 25.4.
        const double across = spec.dpi.value_or(72);
        return vips_copy(in, o, "xres", across / 25.4, "yres", spec.verticalDPI.value_or(across) / 25.4, nullptr);
    });
    if (spec.orientation != 1) vips_image_set_int(picture.image, VIPS_META_ORIENTATION, spec.orientation);
    if (spec.artist) vips_image_set_string(picture.image, "exif-ifd0-Artist", spec.artist->c_str());
    if (spec.profile) setBlob(picture.image, VIPS_META_ICC_NAME, shippedProfile(*spec.profile));
    if (spec.xmp) setBlob(picture.image, VIPS_META_XMP_NAME, toBytes(*spec.xmp));
    // Made from the picture after its metadata is set; the stripping in exifThumbnail keeps that
    // metadata out of the thumbnail.
    if (spec.exifThumbnail) setBlob(picture.image, "jpeg-thumbnail-data", exifThumbnail(picture.image));

    void* buffer = nullptr;
    std::size_t length = 0;
    const std::string options = spec.suffix + (spec.progressive ? "[interlace]" : "");
    checkVips(vips_image_write_to_buffer(picture.image, options.c_str(), &buffer, &length, nullptr), "write_to_buffer");
    const Bytes encoded = takeBuffer(buffer, length);
    // For a JPEG this drops the whole APP1 segments, so an orientation, artist, XMP packet or
    // thumbnail asked for in the same recipe goes too. Suffixes other than these two ignore
    // `noResolution`.
    if (spec.noResolution && spec.suffix == ".jpg") return withoutJPEGResolution(encoded);
    if (spec.noResolution && spec.suffix == ".png") return withoutPNGResolution(encoded);
    return encoded;
}

void writePictureFile(const std::filesystem::path& path, const Bytes& picture) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    // A stream that failed to open fails the write as well, so one check covers both.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path writePicture(const std::filesystem::path& path, const PictureRecipe& spec) {
    writePictureFile(path, makePicture(spec));
    return path;
}

Bytes shippedProfile(const std::string& name) {
    if (!startVipsBuiltIn()) throw std::runtime_error("libvips did not start");
    VipsBlob* blob = nullptr;
    checkVips(vips_profile_load(name.c_str(), &blob, nullptr), "profile_load");
    std::size_t length = 0;
    const auto* data = static_cast<const std::uint8_t*>(vips_blob_get(blob, &length));
    // The data belongs to the blob and must be copied before the reference is given up.
    Bytes profile(data, data + length);
    vips_area_unref(VIPS_AREA(blob));
    return profile;
}

} // namespace ostrel::test

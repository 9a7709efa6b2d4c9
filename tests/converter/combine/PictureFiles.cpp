/*
 * Builds small picture files in memory for tests out of libvips operations. makePicture draws one
 * band of halves or noise, turns it into the bands the spec asks for, adds alpha and metadata,
 * encodes the result by its suffix and, if asked, cuts the resolution out of the encoded bytes.
 * Each step writes into a VipsRef, while the bare pointer current follows the latest image, so it
 * may only point at one whose holder lives on. Both public functions start libvips first and throw
 * when it does not start.
 */
#include "PictureFiles.h"

#include "PictureEdits.h"
#include "VipsRef.h"
#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <cstring>
#include <stdexcept>

namespace ostrel::test {

namespace {

// Joins two bytes with the high one first, as JPEG stores its lengths: 0x01 0x10 gives 272. There
// is no bounds check, so the caller must know that at + 1 is inside b.
int be16(const Bytes& b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }

// The JPEG without its APP0 (JFIF) and APP1 (Exif) segments, where libvips records the resolution.
Bytes withoutJPEGResolution(const Bytes& jpeg) {
    // The start-of-image marker has no length field, so its two bytes are copied as they are and
    // the walk begins behind them.
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        const std::uint8_t marker = jpeg[at + 1];
        // Compressed data without lengths follows the start-of-scan segment, so the walk cannot go
        // on past it. The rest is copied in one piece below.
        if (marker == 0xDA) break;
        const std::size_t length = static_cast<std::size_t>(be16(jpeg, at + 2));
        if (marker != 0xE0 && marker != 0xE1) {
            const auto from = jpeg.begin() + static_cast<long>(at);
            out.insert(out.end(), from, from + static_cast<long>(2 + length));
        }
        // The length counts its own two bytes but not the two of the marker: a segment of length
        // 16 takes 18 bytes. Copied and dropped segments must both advance by this.
        at += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
    return out;
}

} // namespace

Bytes shippedProfile(const std::string& name) {
    if (!startVips()) throw std::runtime_error("libvips did not start");
    VipsBlob* blob = nullptr;
    checkVips(vips_profile_load(name.c_str(), &blob, nullptr), "profile_load");
    std::size_t length = 0;
    const auto* data = static_cast<const std::uint8_t*>(vips_blob_get(blob, &length));
    // The bytes belong to the blob, so they are copied before its reference is given up.
    Bytes profile(data, data + length);
    vips_area_unref(VIPS_AREA(blob));
    return profile;
}

Bytes makePicture(const PictureSpec& spec) {
    if (!startVips()) throw std::runtime_error("libvips did not start");
    VipsRef xyz, xBand, yBand, left, top, grey, cast, withAlpha, coloured, tagged;
    // Each pixel holds its own coordinates, x in band 0 and y in band 1, so comparing a band with
    // half the size gives a half-and-half mask.
    checkVips(vips_xyz(&xyz.image, spec.width, spec.height, nullptr), "xyz");
    checkVips(vips_extract_band(xyz.image, &xBand.image, 0, nullptr), "extract x");
    checkVips(vips_extract_band(xyz.image, &yBand.image, 1, nullptr), "extract y");
    // True becomes 255 and false 0: with a width of 40, columns 0 to 19 are white and 20 to 39
    // black. An odd width of 41 compares with 20.5 and makes column 20 white too.
    checkVips(vips_less_const1(xBand.image, &left.image, spec.width / 2.0, nullptr), "less x");
    if (spec.noise) {
        VipsRef noise;
        checkVips(vips_gaussnoise(&noise.image, spec.width, spec.height, "mean", 128.0, "sigma", 60.0, nullptr), "noise");
        checkVips(vips_cast_uchar(noise.image, &cast.image, nullptr), "cast");
    } else {
        checkVips(vips_cast_uchar(left.image, &cast.image, nullptr), "cast");
    }
    checkVips(vips_copy(cast.image, &grey.image, "interpretation", VIPS_INTERPRETATION_B_W, nullptr), "copy grey");

    VipsImage* current = grey.image;
    if (!spec.grey) {
        VipsImage* bands[3] = {grey.image, grey.image, grey.image};
        checkVips(vips_bandjoin(bands, &coloured.image, 3, nullptr), "bandjoin");
        VipsRef srgb;
        checkVips(vips_copy(coloured.image, &srgb.image, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), "copy srgb");
        // The tagged image moves into coloured, which lives until the function returns, whereas
        // srgb ends with this block and current must not point at what it holds.
        std::swap(coloured.image, srgb.image);
        current = coloured.image;
        if (spec.colour) {
            VipsRef black, flat, samples, tinted;
            const double zero[3] = {0, 0, 0};
            const double level[3] = {double((*spec.colour)[0]), double((*spec.colour)[1]), double((*spec.colour)[2])};
            checkVips(vips_black(&black.image, spec.width, spec.height, "bands", 3, nullptr), "black");
            // Computes 0 × pixel + level for each band, which fills the picture with the colour;
            // the halves or noise made earlier are then unused.
            checkVips(vips_linear(black.image, &flat.image, zero, level, 3, nullptr), "linear");
            checkVips(vips_cast_uchar(flat.image, &samples.image, nullptr), "cast colour");
            checkVips(vips_copy(samples.image, &tinted.image, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr),
                      "copy colour");
            std::swap(coloured.image, tinted.image);
            current = coloured.image;
        }
        // Reached only when grey is false, so a spec with both grey and cmyk gives one grey band.
        if (spec.cmyk) {
            VipsRef cmyk;
            checkVips(vips_colourspace(current, &cmyk.image, VIPS_INTERPRETATION_CMYK, nullptr), "cmyk");
            std::swap(coloured.image, cmyk.image);
            current = coloured.image;
        }
    }
    if (spec.alpha) {
        VipsRef opaque, a;
        // Rows above the middle get 255 and are opaque: rows 0 to 14 of 30.
        checkVips(vips_less_const1(yBand.image, &top.image, spec.height / 2.0, nullptr), "less y");
        checkVips(vips_cast_uchar(top.image, &a.image, nullptr), "cast alpha");
        VipsImage* bands[2] = {current, a.image};
        checkVips(vips_bandjoin(bands, &withAlpha.image, 2, nullptr), "bandjoin alpha");
        current = withAlpha.image;
    }
    // libvips keeps resolution in pixels per millimetre, so 300 per inch becomes about 11.81. A
    // missing vertical value follows the horizontal one, then 72.
    const double xres = spec.horizontalDPI.value_or(72) / 25.4;
    const double yres = spec.verticalDPI.value_or(spec.horizontalDPI.value_or(72)) / 25.4;
    if (spec.horizontalDPI || spec.verticalDPI) {
        checkVips(vips_copy(current, &tagged.image, "xres", xres, "yres", yres, nullptr), "copy res");
    } else {
        // Copied even with no resolution to record, because the orientation and profile below are
        // set on tagged and not on an image an earlier step still holds.
        checkVips(vips_copy(current, &tagged.image, nullptr), "copy");
    }
    if (spec.orientation != 1) vips_image_set_int(tagged.image, VIPS_META_ORIENTATION, spec.orientation);
    if (spec.profile) {
        const Bytes profile = shippedProfile(*spec.profile);
        vips_image_set_blob_copy(tagged.image, VIPS_META_ICC_NAME, profile.data(), profile.size());
    }

    void* buffer = nullptr;
    std::size_t length = 0;
    // The suffix picks the saver and the brackets carry its option, as in ".jpg[interlace]".
    const std::string options = spec.suffix + (spec.progressive ? "[interlace]" : "");
    checkVips(vips_image_write_to_buffer(tagged.image, options.c_str(), &buffer, &length, nullptr), "write");
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    Bytes encoded(bytes, bytes + length);
    g_free(buffer);
    if (spec.noResolution) {
        // The Exif segment goes as well, and with it an orientation tag, so a JPEG cannot have
        // noResolution and a turned orientation together.
        if (spec.suffix == ".jpg") encoded = withoutJPEGResolution(encoded);
        if (spec.suffix == ".png") encoded = withoutPNGResolution(encoded);
    }
    return encoded;
}

} // namespace ostrel::test

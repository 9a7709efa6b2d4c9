/*
 * Picks evenly spaced bands of rows, stacks them into one picture and records how many times
 * taller the original is. Short pictures go through the same join as a single part. A failure at
 * any step gives an empty sample.
 */
#include "image/EncodingSample.h"

#include "image/VipsHandle.h"

#include <vips/vips.h>

#include <vector>

namespace ostrel {

EncodingSample EncodingSample::of(const Image& image) {
    if (!image) return {};
    VipsImage* in = image.vips();
    const int width = vips_image_get_width(in);
    const int height = vips_image_get_height(in);
    std::vector<vips::ImageHandle> bands;
    if (height < wholeBelowRows) {
        bands.emplace_back(vips::derive(in, [](VipsImage* from, VipsImage** out) { return vips_copy(from, out, nullptr); }));
    } else {
        // Only full bands are taken. At 1000 rows they start at 0, 256, 512 and 768, making 128
        // rows and a scale of 7.8125.
        for (int top = 0; top + bandRows <= height; top += bandRows * bandStride) {
            bands.emplace_back(vips::derive(in, [top, width](VipsImage* from, VipsImage** out) {
                return vips_extract_area(from, out, 0, top, width, bandRows, nullptr);
            }));
        }
    }
    std::vector<VipsImage*> parts;
    for (const auto& band : bands) {
        if (!band) return {};
        parts.push_back(band.get());
    }
    VipsImage* joined = nullptr;
    if (vips_arrayjoin(parts.data(), &joined, static_cast<int>(parts.size()), "across", 1, nullptr) != 0) {
        vips_error_clear();
        return {};
    }
    // A profile's size does not grow with the rows, so it would distort figures scaled up from the
    // sample.
    vips_image_remove(joined, VIPS_META_ICC_NAME);
    EncodingSample sample;
    sample.scale = static_cast<double>(height) / static_cast<double>(vips_image_get_height(joined));
    sample.picture = Image::adopt(joined);
    return sample;
}

} // namespace ostrel

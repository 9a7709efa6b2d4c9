// The image converters driven from the command line, for bench/scripts/image_conversion_vs_peers:
//   image_convert_bench make <folder> <count> <width> <height> [grain]
//       writes photo-01.jpg … and photo-01.png …: smooth colour fields with grain (its standard
//       deviation in levels, 6 unless given), like photographs
//   image_convert_bench convert <jpeg|png> <output folder> <files…>
//       converts the files in one run of ImageConverter, JPEG at the quality "good"
//   image_convert_bench thumbnail <pixels> <output folder> <files…>
//       writes a PNG thumbnail of each file through ImagePipeline::thumbnail
//   image_convert_bench gif <output folder> <files…>
//       makes one animated GIF of the files with ImagesToGIFConverter
//   image_convert_bench fit <bytes> <output folder> <files…>
//       shrinks each file under the size with ImageConverter, as "Max file size" does
//   image_convert_bench pdf <output folder> <files…>
//       makes one PDF of the files with ImagesToPDFConverter, JPEG at the quality "good"
//   image_convert_bench psnr <gif> <files…>
//       prints the mean peak signal-to-noise ratio (dB) of the GIF's frames against the files, which
//       must be of the GIF's size
//   image_convert_bench psnr-picture <picture> <source>
//       prints the PSNR (dB) of a picture against its source, the source first brought to the
//       picture's size
#include "combine/ImagesToGIFConverter.h"
#include "combine/ImagesToPDFConverter.h"
#include "image/ImageConverter.h"
#include "image/ImagePipeline.h"
#include "image/VipsRuntime.h"
#include "output/OutputWriter.h"
#include "vocabulary/ConversionError.h"

#include <vips/vips.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ostrel;

int usage() {
    std::fprintf(stderr,
                 "usage: image_convert_bench make <folder> <count> <width> <height>\n"
                 "       image_convert_bench convert <jpeg|png> <output folder> <files...>\n"
                 "       image_convert_bench thumbnail <pixels> <output folder> <files...>\n"
                 "       image_convert_bench gif <output folder> <files...>\n"
                 "       image_convert_bench fit <bytes> <output folder> <files...>\n"
                 "       image_convert_bench pdf <output folder> <files...>\n"
                 "       image_convert_bench psnr <gif> <files...>\n"
                 "       image_convert_bench psnr-picture <picture> <source>\n");
    return 2;
}

bool check(int result) {
    if (result != 0) {
        std::fprintf(stderr, "libvips: %s\n", vips_error_buffer());
        vips_error_clear();
    }
    return result == 0;
}

// A photograph-like picture: three slow colour gradients with grain.
int makePhotos(const std::filesystem::path& folder, int count, int width, int height, double grainLevels) {
    if (!startVips()) return 1;
    std::filesystem::create_directories(folder);
    for (int i = 1; i <= count; ++i) {
        VipsImage* xyz = nullptr;
        VipsImage* grain = nullptr;
        VipsImage* bands[3] = {};
        if (!check(vips_xyz(&xyz, width, height, nullptr))) return 1;
        for (int b = 0; b < 3; ++b) {
            VipsImage* coordinate = nullptr;
            VipsImage* wave = nullptr;
            VipsImage* noise = nullptr;
            const double scale = 255.0 / ((b == 0 ? width : height) + i * 37.0);
            if (!check(vips_extract_band(xyz, &coordinate, b == 1 ? 1 : 0, nullptr))) return 1;
            if (!check(vips_linear1(coordinate, &wave, scale * (b + 1) * 0.7, 20.0 * b + i, nullptr))) return 1;
            if (!check(vips_gaussnoise(&noise, width, height, "mean", 0.0, "sigma", grainLevels, nullptr))) return 1;
            VipsImage* sum = nullptr;
            if (!check(vips_add(wave, noise, &sum, nullptr))) return 1;
            if (!check(vips_cast_uchar(sum, &bands[b], nullptr))) return 1;
            g_object_unref(coordinate);
            g_object_unref(wave);
            g_object_unref(noise);
            g_object_unref(sum);
        }
        VipsImage* joined = nullptr;
        if (!check(vips_bandjoin(bands, &joined, 3, nullptr))) return 1;
        if (!check(vips_copy(joined, &grain, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr))) return 1;
        char name[64];
        std::snprintf(name, sizeof name, "photo-%02d", i);
        const std::string jpeg = (folder / (std::string(name) + ".jpg")).string() + "[Q=90]";
        const std::string png = (folder / (std::string(name) + ".png")).string();
        if (!check(vips_image_write_to_file(grain, jpeg.c_str(), nullptr))) return 1;
        if (!check(vips_image_write_to_file(grain, png.c_str(), nullptr))) return 1;
        for (VipsImage* image : bands) g_object_unref(image);
        g_object_unref(joined);
        g_object_unref(grain);
        g_object_unref(xyz);
    }
    return 0;
}

std::vector<InputFile> inputs(int argc, char** argv, int first) {
    std::vector<InputFile> files;
    for (int i = first; i < argc; ++i) {
        if (auto file = InputFile::detect(argv[i])) {
            files.push_back(*file);
        } else {
            std::fprintf(stderr, "not an input: %s\n", argv[i]);
        }
    }
    return files;
}

// Prints each failure with what the failing library said.
void report(const ConversionOutcome& outcome) {
    for (const auto& failure : outcome.failures) {
        std::fprintf(stderr, "%s: %s (%s)\n", failure.fileName.c_str(), failure.message.c_str(), failure.detail.c_str());
    }
}

int convertFiles(ImageFormat format, const std::filesystem::path& output, const std::vector<InputFile>& files) {
    ConversionSettings settings;
    settings.quality = JPEGQuality::good;
    settings.destination = OutputDestination::folder(output);
    const auto outcome =
        ImageConverter().run(Conversion::convert(format), files, settings, [](double, int) {}, std::stop_token{});
    report(outcome);
    return outcome.saved.size() == files.size() ? 0 : 1;
}

int fitUnder(std::int64_t bytes, const std::filesystem::path& output, const std::vector<InputFile>& files) {
    ConversionSettings settings;
    settings.destination = OutputDestination::folder(output);
    const auto outcome = ImageConverter().run(Conversion::fitUnder(SizeLimit{bytes}), files, settings,
                                              [](double, int) {}, std::stop_token{});
    report(outcome);
    return outcome.saved.size() == files.size() ? 0 : 1;
}

int onePDF(const std::filesystem::path& output, const std::vector<InputFile>& files) {
    ConversionSettings settings;
    settings.quality = JPEGQuality::good;
    settings.destination = OutputDestination::folder(output);
    const auto outcome =
        ImagesToPDFConverter().run(Conversion::combinePDF(), files, settings, [](double, int) {}, std::stop_token{});
    report(outcome);
    return outcome.saved.size() == 1 && outcome.failures.empty() ? 0 : 1;
}

int animatedGIF(const std::filesystem::path& output, const std::vector<InputFile>& files) {
    ConversionSettings settings;
    settings.destination = OutputDestination::folder(output);
    const auto outcome =
        ImagesToGIFConverter().run(Conversion::animatedGIF(), files, settings, [](double, int) {}, std::stop_token{});
    report(outcome);
    return outcome.saved.size() == 1 ? 0 : 1;
}

// The first three bands of a picture as doubles, or null.
VipsImage* rgbSamples(VipsImage* in) {
    VipsImage* srgb = nullptr;
    VipsImage* rgb = nullptr;
    VipsImage* samples = nullptr;
    if (check(vips_colourspace(in, &srgb, VIPS_INTERPRETATION_sRGB, nullptr)) &&
        check(vips_extract_band(srgb, &rgb, 0, "n", 3, nullptr))) {
        check(vips_cast(rgb, &samples, VIPS_FORMAT_DOUBLE, nullptr));
    }
    if (srgb) g_object_unref(srgb);
    if (rgb) g_object_unref(rgb);
    return samples;
}

// The PSNR (dB) of one picture against another of the same size, over their first three bands in
// sRGB; absent when libvips cannot tell.
std::optional<double> psnrOf(VipsImage* picture, VipsImage* reference) {
    VipsImage* a = rgbSamples(picture);
    VipsImage* b = rgbSamples(reference);
    VipsImage* difference = nullptr;
    VipsImage* squared = nullptr;
    double meanSquare = 0;
    const bool measured = a && b && check(vips_subtract(a, b, &difference, nullptr)) &&
                          check(vips_multiply(difference, difference, &squared, nullptr)) &&
                          check(vips_avg(squared, &meanSquare, nullptr));
    for (VipsImage* image : {a, b, difference, squared}) {
        if (image) g_object_unref(image);
    }
    if (!measured) return std::nullopt;
    return 10 * std::log10(255.0 * 255.0 / std::max(meanSquare, 1e-12));
}

// The mean PSNR of the GIF's frames, as a GIF reader composes them, against the files in order.
int psnr(const std::filesystem::path& gif, const std::vector<std::string>& sources) {
    if (!startVips()) return 1;
    VipsImage* frames = vips_image_new_from_file(gif.c_str(), "n", -1, "access", VIPS_ACCESS_RANDOM, nullptr);
    if (!frames) {
        check(-1);
        return 1;
    }
    const int pageHeight = vips_image_get_page_height(frames);
    const int count = vips_image_get_height(frames) / pageHeight;
    if (count != static_cast<int>(sources.size())) {
        std::fprintf(stderr, "%d frames for %zu files\n", count, sources.size());
        return 1;
    }
    double total = 0;
    for (int i = 0; i < count; ++i) {
        VipsImage* page = nullptr;
        VipsImage* source = vips_image_new_from_file(sources[static_cast<std::size_t>(i)].c_str(), nullptr);
        if (!source || !check(vips_crop(frames, &page, 0, i * pageHeight, vips_image_get_width(frames), pageHeight, nullptr))) {
            return 1;
        }
        const std::optional<double> value = psnrOf(page, source);
        g_object_unref(page);
        g_object_unref(source);
        if (!value) return 1;
        total += *value;
    }
    g_object_unref(frames);
    std::printf("%.3f\n", total / count);
    return 0;
}

// The PSNR of `picture` against `source`, the source resized to the picture's size first.
int picturePSNR(const std::filesystem::path& picture, const std::filesystem::path& source) {
    if (!startVips()) return 1;
    VipsImage* made = vips_image_new_from_file(picture.c_str(), nullptr);
    VipsImage* original = vips_image_new_from_file(source.c_str(), nullptr);
    if (!made || !original) {
        check(-1);
        return 1;
    }
    VipsImage* sized = nullptr;
    const double across = static_cast<double>(vips_image_get_width(made)) / vips_image_get_width(original);
    const double down = static_cast<double>(vips_image_get_height(made)) / vips_image_get_height(original);
    if (!check(vips_resize(original, &sized, across, "vscale", down, nullptr))) return 1;
    const std::optional<double> value = psnrOf(made, sized);
    for (VipsImage* image : {made, original, sized}) g_object_unref(image);
    if (!value) return 1;
    std::printf("%.3f\n", *value);
    return 0;
}

int thumbnails(int pixels, const std::filesystem::path& output, const std::vector<InputFile>& files) {
    int failed = 0;
    const OutputWriter writer;
    for (const InputFile& file : files) {
        try {
            const auto thumbnail = ImagePipeline::thumbnail(file.url, pixels);
            if (!thumbnail) throw ConversionError::unreadableImage();
            writer.write(ImagePipeline::encode(*thumbnail, {}, ImageFormat::png), file.baseName(), "png", output);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", file.url.c_str(), error.what());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "make" && (argc == 6 || argc == 7)) {
        return makePhotos(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                          argc == 7 ? std::atof(argv[6]) : 6.0);
    }
    if (command == "convert" && argc >= 4) {
        const auto format = imageFormatFromRawValue(argv[2]);
        if (!format) return usage();
        return convertFiles(*format, argv[3], inputs(argc, argv, 4));
    }
    if (command == "thumbnail" && argc >= 4) {
        return thumbnails(std::atoi(argv[2]), argv[3], inputs(argc, argv, 4));
    }
    if (command == "gif" && argc >= 4) return animatedGIF(argv[2], inputs(argc, argv, 3));
    if (command == "fit" && argc >= 5) return fitUnder(std::atoll(argv[2]), argv[3], inputs(argc, argv, 4));
    if (command == "pdf" && argc >= 4) return onePDF(argv[2], inputs(argc, argv, 3));
    if (command == "psnr-picture" && argc == 4) return picturePSNR(argv[2], argv[3]);
    if (command == "psnr" && argc >= 4) return psnr(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    return usage();
}

// The image converter driven from the command line, for bench/scripts/image_conversion_vs_peers:
//   image_convert_bench make <folder> <count> <width> <height>
//       writes photo-01.jpg … and photo-01.png …: smooth colour fields with grain, like photographs
//   image_convert_bench convert <jpeg|png> <output folder> <files…>
//       converts the files in one run of ImageConverter, JPEG at the quality "good"
//   image_convert_bench thumbnail <pixels> <output folder> <files…>
//       writes a PNG thumbnail of each file through ImagePipeline::thumbnail
#include "image/ImageConverter.h"
#include "image/ImagePipeline.h"
#include "image/VipsRuntime.h"
#include "output/OutputWriter.h"
#include "vocabulary/ConversionError.h"

#include <vips/vips.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace ostrel;

int usage() {
    std::fprintf(stderr,
                 "usage: image_convert_bench make <folder> <count> <width> <height>\n"
                 "       image_convert_bench convert <jpeg|png> <output folder> <files...>\n"
                 "       image_convert_bench thumbnail <pixels> <output folder> <files...>\n");
    return 2;
}

bool check(int result) {
    if (result != 0) {
        std::fprintf(stderr, "libvips: %s\n", vips_error_buffer());
        vips_error_clear();
    }
    return result == 0;
}

// A photograph-like picture: three slow colour gradients with a little grain.
int makePhotos(const std::filesystem::path& folder, int count, int width, int height) {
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
            if (!check(vips_gaussnoise(&noise, width, height, "mean", 0.0, "sigma", 6.0, nullptr))) return 1;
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

int convertFiles(ImageFormat format, const std::filesystem::path& output, const std::vector<InputFile>& files) {
    ConversionSettings settings;
    settings.quality = JPEGQuality::good;
    settings.destination = OutputDestination::folder(output);
    const auto outcome =
        ImageConverter().run(Conversion::convert(format), files, settings, [](double, int) {}, std::stop_token{});
    for (const auto& failure : outcome.failures) {
        std::fprintf(stderr, "%s: %s\n", failure.fileName.c_str(), failure.message.c_str());
    }
    return outcome.saved.size() == files.size() ? 0 : 1;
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
    if (command == "make" && argc == 6) {
        return makePhotos(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    }
    if (command == "convert" && argc >= 4) {
        const auto format = imageFormatFromRawValue(argv[2]);
        if (!format) return usage();
        return convertFiles(*format, argv[3], inputs(argc, argv, 4));
    }
    if (command == "thumbnail" && argc >= 4) {
        return thumbnails(std::atoi(argv[2]), argv[3], inputs(argc, argv, 4));
    }
    return usage();
}

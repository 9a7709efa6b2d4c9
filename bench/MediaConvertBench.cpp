// The media converters driven from the command line, for bench/scripts/media_conversion_vs_ffmpeg:
//   media_convert_bench <mp4|1080p|720p|gif|m4a|sound-m4a|wav|aiff> <output folder> <files…>
// runs one conversion over the files through the program's converter table, into the folder, and
// prints each failure.
#include "registry/ConverterRegistry.h"
#include "vocabulary/InputFile.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace ostrel;

// Exit code 2 marks a malformed command line, while 1 is kept for files that are refused or fail
// to convert.
int usage() {
    std::fprintf(stderr, "usage: media_convert_bench <mp4|1080p|720p|gif|m4a|sound-m4a|wav|aiff> <output folder> <files...>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // argc counts the program name, so 4 means a conversion name, an output folder and at least
    // one file.
    if (argc < 4) return usage();
    const std::map<std::string, Conversion> conversions{
        {"mp4", Conversion::videoToMP4()},
        {"1080p", Conversion::videoResize(VideoSize::p1080)},
        {"720p", Conversion::videoResize(VideoSize::p720)},
        {"gif", Conversion::videoToGIF()},
        {"m4a", Conversion::extractAudio()},
        {"sound-m4a", Conversion::audio(AudioFormat::m4a)},
        {"wav", Conversion::audio(AudioFormat::wav)},
        {"aiff", Conversion::audio(AudioFormat::aiff)},
    };
    const auto conversion = conversions.find(argv[1]);
    if (conversion == conversions.end()) return usage();

    std::vector<InputFile> files;
    // The files start at argv[3]. One that detection refuses ends the program here, before the
    // converter runs, so a run covers all the named files or none of them.
    for (int i = 3; i < argc; ++i) {
        const std::optional<InputFile> file = InputFile::detect(argv[i]);
        if (!file) {
            std::fprintf(stderr, "%s: not a file the converter takes\n", argv[i]);
            return 1;
        }
        files.push_back(*file);
    }
    ConversionSettings settings;
    settings.destination = OutputDestination::folder(argv[2]);
    // The name given on the command line picks only the Conversion; the registry's table does the
    // rest, and the whole list goes through one call.
    const ConversionOutcome outcome = ConverterRegistry::standard().run(conversion->second, files, settings, {});
    for (const ConversionFailure& failure : outcome.failures) {
        std::fprintf(stderr, "%s: %s\n", failure.fileName.c_str(), failure.message.c_str());
    }
    // A cancelled run exits with 1 even when its list of failures is empty.
    return outcome.failures.empty() && !outcome.cancelled ? 0 : 1;
}

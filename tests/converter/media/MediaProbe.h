#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// A written media file as the media library reads it back.
struct ProbedStream {
    std::string type;   // "video" or "audio"
    std::string codec;  // "h264", "aac", …
    int width = 0;
    int height = 0;
    double rotation = 0;  // degrees clockwise in its display matrix
    int sampleRate = 0;
    int channels = 0;
    bool cover = false;
    int packets = 0;
    int frames = 0;  // pictures a decoder makes of a moving-picture stream, its edit list applied
    double start = 0;     // seconds of its first moment shown, as the file tells (0 when it does not)
    double duration = 0;  // seconds, as the file tells (0 when it does not)
};

struct ProbedMedia {
    std::string format;  // the demultiplexer's names: "mov,mp4,m4a,3gp,3g2,mj2"
    std::string brand;   // the MPEG-4 major brand ("isom", "M4A "), empty for others
    double duration = 0;
    double start = 0;  // the time of the first moment shown: an empty first edit delays it
    std::vector<ProbedStream> streams;

    std::vector<std::string> codecs() const;
};

std::optional<ProbedMedia> probeMedia(const std::filesystem::path& path);

// The four-letter names of the top-level boxes of an MPEG-4 file, in file order.
std::vector<std::string> topLevelBoxes(const std::filesystem::path& path);

// A WAV or AIFF file as libsndfile reads it.
struct SoundFileFacts {
    std::string container;  // "WAV" or "AIFF"
    int bits = 0;           // 8, 16, 24, 32; 0 for anything but integer PCM
    bool bigEndian = false;
    int rate = 0;
    int channels = 0;
    long frames = 0;
};
std::optional<SoundFileFacts> readSoundFile(const std::filesystem::path& path);

// Writes `frames` sample frames of a tone as integer PCM with libsndfile.
void writeSoundFile(const std::filesystem::path& path, bool aiff, int bits, int rate, int channels, long frames);

} // namespace ostrel::test

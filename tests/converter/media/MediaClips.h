#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

// A short clip to write with the media library. Pictures are `width` × `height`, their left half
// red and right half blue below a grey band across the top whose level tells the frame's number
// (`frameLevel`). Sound is a 440 Hz tone.
struct ClipSpec {
    std::string muxer = "mp4";  // the container: "mp4", "mov", "matroska", "ipod", "wav", "aiff", …
    // Moving pictures: none when `frames` is 0.
    int frames = 0;
    int width = 64;
    int height = 36;
    int fps = 10;
    std::string videoCodec = "libx264";  // or "mpeg4", …
    double rotation = 0;                 // degrees clockwise, kept in the display matrix
    // Sound: none when `sampleRate` is 0.
    int sampleRate = 0;
    int channels = 1;
    long samples = 0;                    // sample frames in all
    std::string audioCodec = "aac";      // or "pcm_s16le", "pcm_s24le", "pcm_f32le", "pcm_s24be", …
    // Seconds the first picture and sound begin at, as in a camera clip or a broadcast recording,
    // and the seconds the sound begins after the pictures.
    double start = 0;
    double soundAfter = 0;
    // Extras.
    bool coverArt = false;   // a still picture marked as the cover
    bool encrypted = false;  // common encryption of every sample (MP4 only)
    bool indexFirst = false; // the MP4 index before the media data
    std::vector<std::pair<std::string, std::string>> muxerOptions;  // more options of the container
};

// The grey level of frame `k` in the band across the top.
int frameLevel(int k);

// A clip with `seconds` of 64 × 36 pictures at 10 frames a second and a mono tone at 44.1 kHz.
ClipSpec clipWithSound(double seconds, const std::string& muxer = "mp4");

// Writes the clip; throws std::runtime_error when the library refuses.
void writeClip(const std::filesystem::path& path, const ClipSpec& spec);

// A Matroska file whose only stream holds subtitles.
void writeSubtitlesOnly(const std::filesystem::path& path);

// A Matroska file with a tone and an MPEG-4 video stream that claims pictures of `width` × `height` but
// holds nothing a decoder could tell the size from.
void writeClaimedPictureSize(const std::filesystem::path& path, int width, int height);

// Overwrites the `index`-th picture (from 0) of a Motion JPEG file with zeros, from its start marker to
// its end marker, so that no decoder can make anything of it.
void spoilPicture(const std::filesystem::path& path, int index);

// A WAV file of 16-bit mono samples whose header claims `rate` samples a second.
std::string wavClaimingRate(int rate, int frames);

} // namespace ostrel::test

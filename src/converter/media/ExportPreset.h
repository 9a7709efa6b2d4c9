#pragma once

#include "vocabulary/PictureSize.h"
#include "vocabulary/VideoSize.h"

#include <optional>
#include <string_view>

namespace ostrel {

// What an export makes of a media file:
// - passthrough: every moving picture and sound stream copied unchanged into the new container;
// - highestQuality: the picture re-encoded as H.264 at its own size, the sound as AAC;
// - p1080, p720: likewise, the picture fitted inside 1920 × 1080 or 1280 × 720 (turned to its
//   orientation), never enlarged;
// - appleM4A: the sound alone, as AAC.
// Sound that already is AAC is copied rather than encoded again.
enum class ExportPreset { passthrough, highestQuality, p1080, p720, appleM4A };

// The container an export writes: MPEG-4 (.mp4) or the M4A flavour of it (.m4a).
enum class MediaFileType { mpeg4, appleM4A };

// The encoders' settings behind the presets.
namespace ExportSettings {
inline constexpr int h264ConstantRateFactor = 20;    // x264's quality: lower is better, 23 its default
inline constexpr std::string_view h264Speed = "medium";
inline constexpr int aacBitRatePerChannel = 64000;   // bits a second
inline constexpr int aacMinimumBitRate = 128000;
} // namespace ExportSettings

// The box a preset fits pictures into, if any.
std::optional<VideoSize> exportBox(ExportPreset preset);

// The size a picture displayed at `displayed` is encoded at under `preset`: scaled down to fit the
// box (its long side within the box's long side and its short side within the short side) and never
// up, then each side brought to an even number (the encoding keeps colour at half resolution) of at
// least 2.
struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize&) const = default;
};
FrameSize encodedSize(PictureSize displayed, ExportPreset preset);

} // namespace ostrel

#pragma once

#include "vocabulary/PictureSize.h"

#include <array>
#include <optional>
#include <string>

namespace ostrel {

// A video resolution preset; the raw value is its short side.
enum class VideoSize { p1080 = 1080, p720 = 720 };

inline constexpr std::array<VideoSize, 2> allVideoSizes{VideoSize::p1080, VideoSize::p720};

inline constexpr int rawValue(VideoSize size) { return static_cast<int>(size); }
std::optional<VideoSize> videoSizeFromRawValue(int raw);

int longSide(VideoSize size);
int shortSide(VideoSize size);

// "1080p", "720p".
std::string title(VideoSize size);

// True when the preset is smaller than the picture: the picture's longer side exceeds `longSide` or
// its shorter side exceeds `shortSide`, whatever its orientation.
bool isSmaller(VideoSize size, PictureSize than);

} // namespace ostrel

/*
 * Turns numbers into video presets, gives their side lengths and labels, and decides whether a
 * preset would shrink a picture.
 */
#include "vocabulary/VideoSize.h"

#include <algorithm>

namespace ostrel {

std::optional<VideoSize> videoSizeFromRawValue(int raw) {
    for (VideoSize size : allVideoSizes) {
        if (rawValue(size) == raw) return size;
    }
    return std::nullopt;
}

int longSide(VideoSize size) {
    switch (size) {
    case VideoSize::p1080: return 1920;
    case VideoSize::p720: return 1280;
    }
    return 1920;
}

int shortSide(VideoSize size) { return rawValue(size); }

std::string title(VideoSize size) { return std::to_string(rawValue(size)) + "p"; }

// Sorting the sides first makes orientation irrelevant. A 1080 by 1920 picture just fits p1080, so
// the result is false; 1000 by 1000 against p720 is true, because 1000 exceeds the short side of
// 720.
bool isSmaller(VideoSize size, PictureSize than) {
    const double longer = std::max(than.width, than.height);
    const double shorter = std::min(than.width, than.height);
    return longer > longSide(size) || shorter > shortSide(size);
}

} // namespace ostrel

/*
 * Gives each sound format its raw name, button title and file extension, and turns a raw name back
 * into a format by trying the formats in turn.
 */
#include "vocabulary/AudioFormat.h"

namespace ostrel {

std::string_view rawValue(AudioFormat format) {
    switch (format) {
    case AudioFormat::m4a: return "m4a";
    case AudioFormat::wav: return "wav";
    case AudioFormat::aiff: return "aiff";
    }
    return "m4a";
}

std::optional<AudioFormat> audioFormatFromRawValue(std::string_view raw) {
    for (AudioFormat format : allAudioFormats) {
        // The match is exact: "wav" gives wav, while "WAV" matches no format and ends in nullopt.
        if (rawValue(format) == raw) return format;
    }
    return std::nullopt;
}

std::string_view title(AudioFormat format) {
    switch (format) {
    case AudioFormat::m4a: return "M4A";
    case AudioFormat::wav: return "WAV";
    case AudioFormat::aiff: return "AIFF";
    }
    return "M4A";
}

std::string_view fileExtension(AudioFormat format) { return rawValue(format); }

} // namespace ostrel

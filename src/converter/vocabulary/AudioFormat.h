#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// A sound output format.
enum class AudioFormat { m4a, wav, aiff };

inline constexpr std::array<AudioFormat, 3> allAudioFormats{AudioFormat::m4a, AudioFormat::wav, AudioFormat::aiff};

std::string_view rawValue(AudioFormat format);
std::optional<AudioFormat> audioFormatFromRawValue(std::string_view raw);

// "M4A", "WAV", "AIFF".
std::string_view title(AudioFormat format);

// "m4a", "wav", "aiff".
std::string_view fileExtension(AudioFormat format);

} // namespace ostrel

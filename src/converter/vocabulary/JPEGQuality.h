#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// The user's choice of lossy compression; the preferences store its raw value.
enum class JPEGQuality { best, good, small };

inline constexpr std::array<JPEGQuality, 3> allJPEGQualities{JPEGQuality::best, JPEGQuality::good,
                                                             JPEGQuality::small};
inline constexpr JPEGQuality defaultJPEGQuality = JPEGQuality::good;

std::string_view rawValue(JPEGQuality quality);
std::optional<JPEGQuality> jpegQualityFromRawValue(std::string_view raw);

// The compression quality, 0…1: 0.95, 0.85 or 0.7.
double value(JPEGQuality quality);

// "Best", "Good", "Small".
std::string_view title(JPEGQuality quality);

} // namespace ostrel

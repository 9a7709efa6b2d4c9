#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// The kind of a stored history entry. The raw values are stored in the database and feed the
// content hash, so they never change.
enum class ClipKind { text, link, color, image, file };

inline constexpr std::array<ClipKind, 5> allClipKinds{ClipKind::text, ClipKind::link, ClipKind::color,
                                                      ClipKind::image, ClipKind::file};

std::string_view rawValue(ClipKind kind);

// Absent for anything but the five raw values, compared exactly (case included).
std::optional<ClipKind> clipKindFromRawValue(std::string_view raw);

} // namespace ostrel

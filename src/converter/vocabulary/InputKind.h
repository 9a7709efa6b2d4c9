#pragma once

#include <array>
#include <optional>
#include <set>
#include <string_view>

namespace ostrel {

// The kind of one file handed to the converter.
enum class InputKind { image, svg, pdf, video, audio, document };

inline constexpr std::array<InputKind, 6> allInputKinds{InputKind::image, InputKind::svg,   InputKind::pdf,
                                                        InputKind::video, InputKind::audio, InputKind::document};

using InputKindSet = std::set<InputKind>;

std::string_view rawValue(InputKind kind);

// Absent for anything but the six raw values, compared exactly.
std::optional<InputKind> inputKindFromRawValue(std::string_view raw);

} // namespace ostrel

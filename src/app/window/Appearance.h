#pragma once

#include "settings/SettingsStore.h"

#include <QPalette>

#include <optional>
#include <string_view>

namespace ostrel {

// A light or dark look forced by the setting "OstrelAppearance" (usually given at launch as
// `-OstrelAppearance dark`), for screenshots and for trying both looks. Exactly "light" or "dark",
// case-sensitive; anything else keeps the desktop's own palette.
namespace Appearance {

inline constexpr std::string_view key = "OstrelAppearance";

QPalette light();
QPalette dark();

// The palette the setting asks for, or absent.
std::optional<QPalette> forced(const SettingsStore& settings);

// Makes `palette` the application's, tooltips included: Qt keeps theirs apart, so they would stay in
// the look the program started with.
void apply(const QPalette& palette);

} // namespace Appearance
} // namespace ostrel

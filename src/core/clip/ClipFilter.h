#pragma once

#include "clip/ClipKind.h"

#include <array>
#include <optional>
#include <set>
#include <string_view>

namespace ostrel {

// The history panel's type filter, in the order its menu shows and Tab cycles through.
enum class ClipFilter { all, text, links, images, files };

inline constexpr std::array<ClipFilter, 5> allClipFilters{ClipFilter::all, ClipFilter::text, ClipFilter::links,
                                                          ClipFilter::images, ClipFilter::files};

std::string_view rawValue(ClipFilter filter);

std::optional<ClipFilter> clipFilterFromRawValue(std::string_view raw);

// The kinds a filter selects; absent means no restriction (never an empty set). Colours belong to
// the text filter.
std::optional<std::set<ClipKind>> kinds(ClipFilter filter);

} // namespace ostrel

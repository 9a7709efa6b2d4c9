#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// The row an offer is shown in. Rows are shown, and offers sorted, by raw value; scoped enumerations
// compare by it, so `OfferGroup::to < OfferGroup::eachTo`.
enum class OfferGroup { to = 0, eachTo = 1, combine = 2, pagesTo = 3, soundOnly = 4, videoSize = 5, maxSize = 6 };

inline constexpr std::array<OfferGroup, 7> allOfferGroups{OfferGroup::to,        OfferGroup::eachTo,
                                                          OfferGroup::combine,   OfferGroup::pagesTo,
                                                          OfferGroup::soundOnly, OfferGroup::videoSize,
                                                          OfferGroup::maxSize};

inline constexpr int rawValue(OfferGroup group) { return static_cast<int>(group); }
std::optional<OfferGroup> offerGroupFromRawValue(int raw);

// "Convert to", "Each to", "Combine", "Pages to", "Sound only", "Video size", "Max file size".
std::string_view title(OfferGroup group);

// The row of a converter that converts each file on its own: `to` for one file, `eachTo` for several.
inline constexpr OfferGroup perFileGroup(std::size_t fileCount) {
    return fileCount == 1 ? OfferGroup::to : OfferGroup::eachTo;
}

} // namespace ostrel

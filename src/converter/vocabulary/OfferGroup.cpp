/*
 * Turns a stored number back into an offer row and gives each row its heading.
 */
#include "vocabulary/OfferGroup.h"

namespace ostrel {

// Compares with the listed rows instead of casting, so 7 or -1 gives an absent value and not an
// enumerator that does not exist.
std::optional<OfferGroup> offerGroupFromRawValue(int raw) {
    for (OfferGroup group : allOfferGroups) {
        if (rawValue(group) == raw) return group;
    }
    return std::nullopt;
}

std::string_view title(OfferGroup group) {
    switch (group) {
    case OfferGroup::to: return "Convert to";
    case OfferGroup::eachTo: return "Each to";
    case OfferGroup::combine: return "Combine";
    case OfferGroup::pagesTo: return "Pages to";
    case OfferGroup::soundOnly: return "Sound only";
    case OfferGroup::videoSize: return "Video size";
    case OfferGroup::maxSize: return "Max file size";
    }
    return "Convert to";
}

} // namespace ostrel

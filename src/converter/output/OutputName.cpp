/*
 * Builds a name within a byte limit by composing what follows the stem first and leaving the stem
 * the rest.
 */
#include "output/OutputName.h"

#include "text/Graphemes.h"

namespace ostrel {

std::string OutputName::fitted(std::optional<std::string_view> ext, int index, std::size_t maxBytes) const {
    std::string after = tail;
    if (index != 0) after += " (" + std::to_string(index) + ")";
    if (ext && !ext->empty()) {
        after += '.';
        after += *ext;
    }
    if (stem.size() + after.size() <= maxBytes) return stem + after;
    // With a limit of 255, " (1).png" takes 8 bytes and leaves 247; the comparison keeps the
    // unsigned subtraction from wrapping.
    const std::size_t room = after.size() < maxBytes ? maxBytes - after.size() : 0;
    std::size_t kept = 0;
    forEachGrapheme(stem, [&](std::string_view cluster) {
        if (kept + cluster.size() > room) return false;
        kept += cluster.size();
        return true;
    });
    return stem.substr(0, kept) + after;
}

} // namespace ostrel

/*
 * Labels size limits in decimal units and supplies the preset ones.
 */
#include "vocabulary/SizeLimit.h"

namespace ostrel {

std::string SizeLimit::title() const {
    // The division drops the remainder: 999,999 gives "999 KB" and 1,999,999 gives "1 MB".
    if (bytes < 1'000'000) return std::to_string(bytes / 1000) + " KB";
    return std::to_string(bytes / 1'000'000) + " MB";
}

const std::array<SizeLimit, 4>& SizeLimit::presets() {
    static const std::array<SizeLimit, 4> values{
        SizeLimit{5'000'000}, SizeLimit{2'000'000}, SizeLimit{1'000'000}, SizeLimit{500'000}};
    return values;
}

} // namespace ostrel

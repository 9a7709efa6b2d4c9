/*
 * Builds text as a list of styled runs, merging neighbours on the way in.
 */
#include "document/StyledText.h"

namespace ostrel {

void StyledText::append(std::string_view text, const std::optional<TextStyle>& style) {
    if (text.empty()) return;
    // Appending "ab" and then "cd" in one style leaves a single run, "abcd".
    if (!runs.empty() && runs.back().style == style) {
        runs.back().text += text;
        return;
    }
    runs.push_back({std::string(text), style});
}

std::string StyledText::characters() const {
    std::string all;
    for (const Run& run : runs) all += run.text;
    return all;
}

} // namespace ostrel

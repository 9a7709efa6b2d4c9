#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// The name of a converted file before its collision number and extension: the stem it takes from its
// input ("Holiday"), and a tail that tells it apart from its input or its siblings and is never cut
// (" under 5MB", " 720p", " 03"). When the whole name is longer than the file system allows, the
// stem gives way, a whole character at a time.
struct OutputName {
    OutputName(std::string_view stemText, std::string_view tailText = {}) : stem(stemText), tail(tailText) {}
    OutputName(const std::string& stemText) : stem(stemText) {}
    OutputName(const char* stemText) : stem(stemText) {}

    // The most bytes a name may have on most file systems (NAME_MAX).
    static constexpr std::size_t usualMaxBytes = 255;

    // The stem, then the tail, then " (index)" unless index is 0, then ".ext" when `ext` is present
    // and not empty; the stem shortened by whole characters (grapheme clusters) until the name has
    // no more than `maxBytes` bytes. The stem may so become empty; a tail and extension longer than
    // `maxBytes` are left as they are.
    std::string fitted(std::optional<std::string_view> ext, int index, std::size_t maxBytes) const;

    std::string stem;
    std::string tail;
};

} // namespace ostrel

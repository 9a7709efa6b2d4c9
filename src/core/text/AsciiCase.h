#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// The text with A to Z made lower case and every other byte kept: for names that are ASCII by
// definition (extensions, MIME types, URL schemes), independent of any locale.
inline std::string asciiLowercase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// Likewise with a to z made upper case.
inline std::string asciiUppercase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

} // namespace ostrel

/*
 * Builds the URL in one pass over the bytes of the absolute path, copying or escaping each on its
 * own.
 */
#include "output/FileURL.h"

#include <string_view>

namespace ostrel {

namespace {

// Unreserved characters, sub-delimiters, ":", "@" and the path separator.
bool allowedInPath(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

std::string fileURLString(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // A path that cannot be made absolute is used as given.
    if (error) absolute = path;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned, so that a byte such as 0xC3 gives the hex indexes 12 and 3, not a negative one.
    for (unsigned char c : absolute.native()) {
        if (allowedInPath(c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0x0F];
        }
    }
    return url;
}

} // namespace ostrel

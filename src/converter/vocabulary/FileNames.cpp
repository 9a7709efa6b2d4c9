/*
 * Takes file names apart as plain text, without touching the disk; both extension functions share
 * one rule for which dot counts.
 */
#include "vocabulary/FileNames.h"

namespace ostrel {

namespace {

// The position of the dot that starts the extension, or npos.
std::size_t extensionDot(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    // "notes." has size 6 and its dot at 5, so 5 + 1 == 6 and there is no extension; ".." is ruled
    // out the same way.
    if (dot == std::string::npos || dot == 0 || dot + 1 == fileName.size()) return std::string::npos;
    return dot;
}

} // namespace

std::string lastPathComponent(const std::filesystem::path& path) {
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // A path of slashes alone has been cut down to "/" by now; without this return, substr(1)
    // would give an empty name.
    if (text == "/") return text;
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string pathExtension(const std::string& fileName) {
    const std::size_t dot = extensionDot(fileName);
    return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

std::string deletingPathExtension(const std::string& fileName) {
    const std::size_t dot = extensionDot(fileName);
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

} // namespace ostrel

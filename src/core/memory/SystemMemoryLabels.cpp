#include "memory/PathText.h"
#include "memory/SystemMemory.h"
#include "text/Graphemes.h"

#include <algorithm>
#include <array>

namespace ostrel {
namespace {

constexpr std::array<std::string_view, 4> scriptNames{"index.js", "main.js", "cli.js", "server.js"};
constexpr std::array<std::string_view, 4> projectMarkers{"node_modules", ".venv", "venv", "vendor"};
constexpr std::array<std::string_view, 3> sharedPackagePaths{"/_npx/", "/.npm/", "/lib/node_modules/"};
constexpr std::size_t maxFollowingArgument = 20; // characters
constexpr std::size_t maxProjectFolder = 40;     // characters

bool isOption(std::string_view argument) { return argument.starts_with('-'); }

bool isNumber(std::string_view argument) {
    return !argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What an option written apart from its value takes: a number ("-displayfd 3", "--port 8080") is the
// option's and says nothing of what runs. (A name after an option may be what it runs: "-m devserver".)
bool isOptionsValue(std::string_view previous, std::string_view argument) {
    return isOption(previous) && previous.find('=') == std::string_view::npos && isNumber(argument);
}

// Text that can stand on one line of a label: not empty, and without control characters or line and
// paragraph separators (a script given with -c is a whole program).
bool fitsOnOneLine(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return false;
        const std::string_view rest = text.substr(i);
        // U+0085 NEXT LINE, U+2028 LINE SEPARATOR, U+2029 PARAGRAPH SEPARATOR
        if (rest.starts_with("\xC2\x85") || rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) return false;
    }
    return true;
}

} // namespace

std::optional<std::string> SystemMemory::describe(const std::vector<std::string>& arguments) {
    auto chosen = arguments.begin();
    while (chosen != arguments.end() &&
           (isOption(*chosen) || (chosen != arguments.begin() && isOptionsValue(*std::prev(chosen), *chosen)))) {
        ++chosen;
    }
    // A label that would run over lines, or be empty, is none: the program's name stands instead.
    if (chosen == arguments.end() || !fitsOnOneLine(*chosen) || !fitsOnOneLine(lastPathComponent(*chosen))) {
        return std::nullopt;
    }

    std::string label(lastPathComponent(*chosen));
    if (std::find(scriptNames.begin(), scriptNames.end(), label) != scriptNames.end()) {
        // A runtime's usual entry script says little; the package it belongs to says more.
        const auto pieces = pathPieces(*chosen);
        const auto package = std::find(pieces.rbegin(), pieces.rend(), "node_modules");
        if (package != pieces.rend() && package != pieces.rbegin()) label = std::string(*std::prev(package));
    }
    if (const auto next = std::next(chosen); next != arguments.end()) {
        if (!isOption(*next) && fitsOnOneLine(*next) && next->find('/') == std::string::npos &&
            countGraphemes(*next) <= maxFollowingArgument) {
            label += ' ';
            label += *next;
        }
    }
    if (const auto folder = projectFolder(*chosen)) {
        label += " \u00B7 ";
        label += *folder;
    }
    return label;
}

std::optional<std::string> SystemMemory::projectFolder(std::string_view path) {
    for (const auto shared : sharedPackagePaths) {
        if (path.find(shared) != std::string_view::npos) return std::nullopt;
    }
    const auto pieces = pathPieces(path);
    for (const auto marker : projectMarkers) {
        const auto found = std::find(pieces.begin(), pieces.end(), marker);
        if (found == pieces.end() || found == pieces.begin()) continue;
        const std::string_view candidate = *std::prev(found);
        if (candidate.starts_with('.') || countGraphemes(candidate) > maxProjectFolder) return std::nullopt;
        return std::string(candidate);
    }
    return std::nullopt;
}

} // namespace ostrel

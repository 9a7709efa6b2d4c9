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

} // namespace

std::optional<std::string> SystemMemory::describe(const std::vector<std::string>& arguments) {
    const auto chosen = std::find_if(arguments.begin(), arguments.end(), [](const auto& a) { return !isOption(a); });
    if (chosen == arguments.end()) return std::nullopt;

    std::string label(lastPathComponent(*chosen));
    if (std::find(scriptNames.begin(), scriptNames.end(), label) != scriptNames.end()) {
        // A runtime's usual entry script says little; the package it belongs to says more.
        const auto pieces = pathPieces(*chosen);
        const auto package = std::find(pieces.rbegin(), pieces.rend(), "node_modules");
        if (package != pieces.rend() && package != pieces.rbegin()) label = std::string(*std::prev(package));
    }
    if (const auto next = std::next(chosen); next != arguments.end()) {
        if (!isOption(*next) && next->find('/') == std::string::npos && countGraphemes(*next) <= maxFollowingArgument) {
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

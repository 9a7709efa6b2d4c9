/*
 * Builds the pkexec command line that runs the helper and turns the way it ended into a sentence
 * for the user. problem looks at a crash first, then at the exit status, and reads the error text
 * only where the status alone does not tell the cause; an absent result means there is nothing to
 * report.
 */
#include "process/CachePurge.h"

#include "xdg/InstallLayout.h"

#include <string_view>

namespace ostrel::CachePurge {
namespace {

bool says(const std::string& errors, std::string_view words) { return errors.find(words) != std::string::npos; }

// The last line the helper wrote, without its name: "cannot open …: Permission denied".
std::string lastLine(const std::string& errors) {
    // Trailing line ends and spaces go first; otherwise text ending in a newline would give an
    // empty last line.
    std::string_view text = errors;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    if (const auto newline = text.rfind('\n'); newline != std::string_view::npos) text.remove_prefix(newline + 1);
    constexpr std::string_view name = "ostrel-drop-caches: ";
    if (text.starts_with(name)) text.remove_prefix(name.size());
    return std::string(text);
}

} // namespace

std::vector<std::string> command(const std::filesystem::path& helper) { return {pkexec, helper.string()}; }

const std::vector<std::string>& command() {
    static const std::vector<std::string> fixed = command(InstallLayout::dropCachesHelper(InstallLayout::programFolder()));
    return fixed;
}

std::string notStarted() {
    return "It needs pkexec, which asks for an administrator's password, and pkexec is not installed.";
}

std::optional<std::string> problem(const ProcessExit& exit) {
    if (exit.crashed) return "pkexec ended unexpectedly.";
    switch (exit.status) {
    case 0:
    // pkexec exits with 126 when the user dismisses the password dialog, which is a choice and not
    // a failure to report.
    case 126: return std::nullopt;
    case 127:
        // pkexec uses 127 for several failures, so its message decides between them, and a refused
        // authorization is what remains when no known words are found.
        if (says(exit.errors, "No authentication agent")) {
            return "No authentication agent is running to ask for an administrator's password.";
        }
        if (says(exit.errors, "Error accessing") || says(exit.errors, "Cannot run program") ||
            says(exit.errors, "No such file")) {
            return "Its helper, ostrel-drop-caches, is missing. Install Ostrel again.";
        }
        return "The password was not accepted, or this account may not do it.";
    default: break;
    }
    const std::string reason = lastLine(exit.errors);
    if (reason.empty()) return "Dropping the page cache failed.";
    return "Dropping the page cache failed: " + reason + ".";
}

} // namespace ostrel::CachePurge

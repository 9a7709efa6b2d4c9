/*
 * Converts between an Exec value and an argument list, and finds the program such a value starts.
 * desktopExecProgram builds on desktopExecArguments, then tries its candidate paths in order.
 * Writing a file goes the other way in two layers: desktopExecText quotes the arguments, and
 * desktopStringValue then escapes the result for the file. Reading must undo the layers in
 * reverse, the string escapes first.
 */
#include "xdg/DesktopExec.h"

#include "process/SearchPath.h"

#include <filesystem>

namespace ostrel {
namespace {

constexpr std::string_view fieldCodes = "fFuUdDnNickvm";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The program a command line starts: its first word, after `env` and its variable assignments.
std::optional<std::string> programOf(const std::vector<std::string>& arguments) {
    // "env LANG=C app" gives app: words with an equals sign after env are passed over until one
    // has none.
    auto it = arguments.begin();
    if (it != arguments.end() && (*it == "env" || *it == "/usr/bin/env")) {
        ++it;
        while (it != arguments.end() && it->find('=') != std::string::npos) ++it;
    }
    if (it == arguments.end()) return std::nullopt;
    return *it;
}

} // namespace

std::optional<std::string> desktopExecProgram(std::string_view exec, std::string_view searchPath) {
    namespace fs = std::filesystem;
    const auto arguments = desktopExecArguments(exec);
    const auto name = arguments ? programOf(*arguments) : std::nullopt;
    if (!name) return std::nullopt;
    std::vector<fs::path> candidates;
    if (name->find('/') != std::string::npos) {
        candidates.emplace_back(*name);
    } else {
        for (const std::string_view folder : searchPathFolders(searchPath)) candidates.push_back(fs::path(folder) / *name);
    }
    // The first executable wins, so the order of the search path decides. A candidate that does
    // not exist only sets error, as this overload of canonical reports failure without throwing,
    // and the loop goes on.
    for (const auto& candidate : candidates) {
        std::error_code error;
        const auto resolved = fs::canonical(candidate, error);
        if (!error && isExecutableFile(resolved)) return resolved.string();
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> desktopExecArguments(std::string_view exec) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (true) {
        while (i < exec.size() && isBlank(exec[i])) ++i;
        if (i == exec.size()) break;
        std::string argument;
        // Tells an empty argument from a dropped one: "" in quotes is kept as an empty string,
        // while a lone %U leaves this false and vanishes. In --file=%f only the code goes, and
        // --file= stays.
        bool literal = false; // the argument holds text or quotes, not only field codes
        bool quoted = false;
        for (; i < exec.size() && (quoted || !isBlank(exec[i])); ++i) {
            const char c = exec[i];
            if (c == '"') {
                quoted = !quoted;
                literal = true;
            } else if (quoted && c == '\\' && i + 1 < exec.size() &&
                       std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                // Stepping over the escaped character here keeps an escaped quote from closing the
                // quoted part.
                argument.push_back(exec[++i]);
            } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
                argument.push_back('%');
                literal = true;
                ++i;
            } else if (!quoted && c == '%' && i + 1 < exec.size() && fieldCodes.find(exec[i + 1]) != std::string_view::npos) {
                ++i;
            } else {
                argument.push_back(c);
                literal = true;
            }
        }
        if (quoted) return std::nullopt;
        if (literal) arguments.push_back(std::move(argument));
    }
    if (arguments.empty()) return std::nullopt;
    return arguments;
}

std::string desktopExecText(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty()) text.push_back(' ');
        text.push_back('"');
        for (const char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') text.push_back('\\');
            // desktopExecArguments folds a doubled percent sign even inside quotes, so "100%" is
            // written as "100%%" and reads back unchanged.
            if (c == '%') text.push_back('%');
            text.push_back(c);
        }
        text.push_back('"');
    }
    return text;
}

// A backslash in an argument passes both layers: a\b becomes "a\\b" in desktopExecText and
// "a\\\\b" here.
std::string desktopStringValue(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        switch (const char c = value[i]) {
        case '\\': text += "\\\\"; break;
        case '\n': text += "\\n"; break;
        case '\t': text += "\\t"; break;
        case '\r': text += "\\r"; break;
        case ' ':
            // Blanks around a value are not part of it: those at its ends are written as \s.
            text += i == 0 || i + 1 == value.size() ? "\\s" : " ";
            break;
        default: text.push_back(c);
        }
    }
    return text;
}

} // namespace ostrel

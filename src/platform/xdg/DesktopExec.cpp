#include "xdg/DesktopExec.h"

namespace ostrel {
namespace {

constexpr std::string_view fieldCodes = "fFuUdDnNickvm";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

} // namespace

std::optional<std::vector<std::string>> desktopExecArguments(std::string_view exec) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (true) {
        while (i < exec.size() && isBlank(exec[i])) ++i;
        if (i == exec.size()) break;
        std::string argument;
        bool literal = false; // the argument holds text or quotes, not only field codes
        bool quoted = false;
        for (; i < exec.size() && (quoted || !isBlank(exec[i])); ++i) {
            const char c = exec[i];
            if (c == '"') {
                quoted = !quoted;
                literal = true;
            } else if (quoted && c == '\\' && i + 1 < exec.size() &&
                       std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                argument.push_back(exec[++i]);
            } else if (!quoted && c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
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

} // namespace ostrel
